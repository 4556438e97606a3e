/*
 * Passes each export menu call to the installed function, or notes it in a process-wide record
 * when that function is null. The choice is made call by call, so a partly filled table forwards
 * some calls and records the others. Both tables are static locals, built at first use.
 */
#include "vevomap/editor/RExportMenuHook.h"

namespace {

RExportMenuHook::Calls& Installed() {
  static RExportMenuHook::Calls calls;
  return calls;
}

RExportMenuHook::Recorded& Record() {
  static RExportMenuHook::Recorded recorded;
  return recorded;
}

}  // namespace

void RExportMenuHook::Install(const Calls& calls) {
  Calls& c = Installed();
  // A null entry leaves the earlier function in place, so successive installs add up until
  // Uninstall empties the table.
  if (calls.reset) c.reset = calls.reset;
  if (calls.addItem) c.addItem = calls.addItem;
  if (calls.open) c.open = calls.open;
  if (calls.close) c.close = calls.close;
}

void RExportMenuHook::Uninstall() { Installed() = Calls(); }

void RExportMenuHook::Reset() {
  if (Installed().reset) {
    Installed().reset();
    return;
  }
  // The counters, receiver, option and openedForExport outlive a reset; only ClearRecorded returns
  // them to their defaults.
  Recorded& r = Record();
  ++r.resets;
  r.items.clear();
  r.source = nullptr;
  r.fileName.clear();
}

void RExportMenuHook::AddItem(const Item& item) {
  if (Installed().addItem) {
    Installed().addItem(item);
    return;
  }
  Record().items.push_back(item);
}

void RExportMenuHook::Open(RInput* receiver, RGUIControl* source, const std::u16string& fileName,
                           int option, bool openedForExport) {
  if (Installed().open) {
    Installed().open(receiver, source, fileName, option, openedForExport);
    return;
  }
  Recorded& r = Record();
  ++r.opens;
  r.receiver = receiver;
  r.source = source;
  r.fileName = fileName;
  r.option = option;
  r.openedForExport = openedForExport;
}

void RExportMenuHook::Close(RGUIControl* editor) {
  if (Installed().close) {
    Installed().close(editor);
    return;
  }
  ++Record().closes;
}

const RExportMenuHook::Recorded& RExportMenuHook::GetRecorded() { return Record(); }

void RExportMenuHook::ClearRecorded() { Record() = Recorded(); }
