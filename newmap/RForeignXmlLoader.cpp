#include "newmap/RForeignXmlLoader.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";

std::u16string Wide(const xmlChar* text) {
  std::u16string out;
  if (text != nullptr) RStringUtils::UTF8ToUTF16(reinterpret_cast<const char*>(text), out);
  return out;
}

// HTML's named characters all lie in the basic plane.
std::string Utf8Of(uint32_t code) {
  const char16_t unit[2] = {static_cast<char16_t>(code), 0};
  std::string out;
  RStringUtils::UTF16ToUTF8(unit, out);
  return out;
}

// The HTML named characters this parse declared for itself (held by the
// parser context's _private): a reference to one of them reads as its
// character, a reference to an entity the file declared reads as nothing.
struct ParseState {
  std::set<xmlEntityPtr> htmlEntities;
};

// An undeclared name that HTML knows ("nbsp") becomes an internal entity of
// the document with its character, instead of the fatal error of an
// undeclared entity; the parser then keeps a reference to it, in text and
// attribute values alike.
xmlEntityPtr GetEntity(void* context, const xmlChar* name) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
  if (entity != nullptr || parser->inSubset != 0 || parser->myDoc == nullptr) return entity;
  const htmlEntityDesc* desc = htmlEntityLookup(name);
  if (desc == nullptr || desc->value == 0 || desc->value > 0xFFFF) return nullptr;
  xmlDocPtr doc = parser->myDoc;
  if (doc->intSubset == nullptr && xmlCreateIntSubset(doc, nullptr, nullptr, nullptr) == nullptr)
    return nullptr;
  const std::string text = Utf8Of(desc->value);
  entity = xmlAddDocEntity(doc, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr,
                           reinterpret_cast<const xmlChar*>(text.c_str()));
  if (entity != nullptr) static_cast<ParseState*>(parser->_private)->htmlEntities.insert(entity);
  return entity;
}

// Text and entity references of a node list, as one text.
void AppendText(xmlDocPtr doc, const ParseState& state, xmlNodePtr first, std::u16string& out) {
  for (xmlNodePtr node = first; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      out += Wide(node->content);
    } else if (node->type == XML_ENTITY_REF_NODE) {
      xmlEntityPtr entity = xmlGetDocEntity(doc, node->name);
      if (entity != nullptr && state.htmlEntities.count(entity) != 0)
        out += Wide(entity->content);
    }
  }
}

// The message is kept in the context; nothing goes to standard error.
void QuietError(void* /*data*/, xmlErrorPtr /*error*/) {}

std::u16string QualifiedName(const xmlChar* name, const xmlNs* ns) {
  std::u16string out;
  if (ns != nullptr && ns->prefix != nullptr) out = Wide(ns->prefix) + u":";
  return out + Wide(name);
}

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// The children's markup; references to HTML's named characters stay
// references (the rich-text reader decodes them).
std::u16string InnerMarkup(xmlDocPtr doc, xmlNodePtr node) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) return {};
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) continue;
    xmlNodeDump(buffer, doc, child, 0, 0);
  }
  std::u16string out = Wide(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return out;
}

void CopyAttributes(xmlDocPtr doc, const ParseState& state, xmlNodePtr node, RXMLTag& tag) {
  std::vector<RXMLAttribute> attributes;
  for (xmlAttrPtr attribute = node->properties; attribute != nullptr;
       attribute = attribute->next) {
    std::u16string value;
    AppendText(doc, state, attribute->children, value);
    attributes.push_back({QualifiedName(attribute->name, attribute->ns), std::move(value)});
  }
  if (!attributes.empty()) tag.SetAttributes(std::move(attributes));
}

// One element's name, attributes and value; its element children are
// returned for the caller's stack.
void CopyElement(xmlDocPtr doc, const ParseState& state, xmlNodePtr node, RXMLTag& tag,
                 const std::u16string& markupElement,
                 std::vector<std::pair<xmlNodePtr, RXMLTag*>>& pending) {
  tag.SetName(QualifiedName(node->name, node->ns));
  CopyAttributes(doc, state, node, tag);
  std::u16string text;
  AppendText(doc, state, node->children, text);
  bool hasElements = false;
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      hasElements = true;
      pending.emplace_back(child, tag.AddNewChild(u""));
    }
  }
  if (!markupElement.empty() && SameNameIgnoringCase(tag.GetName(), markupElement)) {
    tag.SetValue(InnerMarkup(doc, node));
  } else if (hasElements && IsXMLWhitespace(text.data(), text.size())) {
    tag.SetValue(u"");
  } else {
    tag.SetValue(text);
  }
}

}  // namespace

bool RForeignXmlLoader::LoadFile(const std::u16string& path, RXMLDocument& document,
                                 const std::u16string& markupElement, std::u16string* error) {
  for (int attempt = 0; attempt < RXMLDocument::kFileTries; ++attempt) {
    uint64_t size = 0;
    std::unique_ptr<uint8_t[]> data = RFile::ReadFileData(path, size);
    if (data != nullptr || (size == 0 && RFile::FileExists(path) && RFile::IsReadable(path))) {
      return Parse(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(size),
                   document, markupElement, error);
    }
    RDevice::Sleep(RXMLDocument::kFileRetryPauseMs);
  }
  if (error != nullptr) *error = u"cannot read the file";
  return false;
}

bool RForeignXmlLoader::Parse(const char* data, size_t size, RXMLDocument& document,
                              const std::u16string& markupElement, std::u16string* error) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (error != nullptr) error->clear();
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    if (error != nullptr) *error = u"no text";
    return false;
  }
  xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(data, static_cast<int>(size));
  if (context == nullptr) return false;
  ParseState state;
  context->_private = &state;
  context->sax->getEntity = GetEntity;
  context->sax->serror = QuietError;
  // No XML_PARSE_NOENT (no entity substitution), no DTDLOAD, no HUGE.
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const int parsed = xmlParseDocument(context);
  xmlDocPtr doc = context->myDoc;
  context->myDoc = nullptr;
  const bool wellFormed = parsed == 0 && context->wellFormed != 0 && doc != nullptr;
  if (!wellFormed && error != nullptr) {
    const xmlError* last = &context->lastError;
    *error = u"line " + RStringUtils::Int64ToString(last->line) + u": " +
             Wide(reinterpret_cast<const xmlChar*>(last->message));
  }
  xmlFreeParserCtxt(context);
  xmlNodePtr rootNode = wellFormed ? xmlDocGetRootElement(doc) : nullptr;
  if (rootNode == nullptr) {
    if (doc != nullptr) xmlFreeDoc(doc);
    return false;
  }
  // Nothing fails from here on: the tree is built in place.
  document.GetRoot() = RXMLTag();
  document.SetDeclaration(kDeclaration);
  // A stack, not recursion: the depth is bounded by the parser, the walk
  // should not be by the thread's stack.
  std::vector<std::pair<xmlNodePtr, RXMLTag*>> pending;
  pending.emplace_back(rootNode, &document.GetRoot());
  while (!pending.empty()) {
    const auto [node, tag] = pending.back();
    pending.pop_back();
    CopyElement(doc, state, node, *tag, markupElement, pending);
  }
  xmlFreeDoc(doc);
  return true;
}
