#pragma once
// The SaveXml and WriteXml of a control class whose element one routine
// (`begin`: begins the element, writes it, leaves it open) writes into an
// RXMLOut: SaveXml builds the tag through it; WriteXml writes the element
// straight to `out`, but only for that very class: a subclass (which may
// change SaveXml) is written through its tag. For the classes' XML sources
// only; the caller's thread, failures as in RXMLOut.
#include <typeinfo>

#include "foundation/RXMLTagOut.h"
#include "gui/core/RGUIControl.h"

template <typename Control>
RXMLTag* SaveXmlThrough(Control* control, void (Control::*begin)(RXMLOut&)) {
  RXMLTagOut out;
  (control->*begin)(out);
  return out.Release();
}

template <typename Control>
void WriteXmlThrough(Control* control, void (Control::*begin)(RXMLOut&), RXMLOut& out) {
  if (typeid(*control) != typeid(Control)) {
    control->RGUIControl::WriteXml(out);
    return;
  }
  (control->*begin)(out);
  out.End();
}
