/*
 * Joins fixed attributes with the platform name and web site into one element, which Comment wraps
 * for XML.
 */
#include "foundation/RSignature.h"

#include "foundation/RDevice.h"
#include "foundation/RWeb.h"

std::u16string RSignature::Element() {
  return u"<Sig app=\"Tarlen\" company=\"Larkspinel\" version=\"2.90\" platform=\"" +
         RDevice::GetPlatformName() + u"\" website=\"" + RWeb::kWebSite + u"\"/>";
}

std::u16string RSignature::Comment() { return u"\n\n<!-- " + Element() + u" -->\n\n"; }
