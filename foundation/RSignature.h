#pragma once
// RSignature: the maker's mark that the program leaves in the files it
// writes: the "Sig" element (app, company, version, platform and web site,
// in that order) as one piece of text, and the comment that carries it in
// XML files. The map's Signature.txt holds the element alone; the SVG and
// the outline exports put the comment into their files. Pure; any thread.
#include <string>

class RSignature {
 public:
  RSignature() = delete;

  // `<Sig app="Tarlen" ... website="..."/>`, no line end.
  static std::u16string Element();
  // The element inside "<!-- " and " -->", with two LF before and after:
  // the comment block of an XML document or the text of an SVG root.
  static std::u16string Comment();
};
