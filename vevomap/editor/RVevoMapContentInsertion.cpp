#include "vevomap/editor/RVevoMapContentInsertion.h"

void RVevoMapContentInsertion::Install(RVevoMapEditorUi::Table& /*t*/) {}

RGUIControl* RVevoMapContentInsertion::SetTitle(RGUIVevoMapNode*, const std::u16string&, bool,
                                                bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddBodyText(RGUIVevoMapNode*, const std::u16string&, bool,
                                                   bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddImageFromMapFolder(RGUIVevoMapNode*,
                                                             const std::u16string&, bool, bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddImageFromFile(RGUIVevoMapNode*, const std::u16string&,
                                                        bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddAudio(RGUIVevoMapNode*, const std::u16string&, bool,
                                                bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddHyperlinkDialog(RGUIVevoMapNode*,
                                                          const std::u16string&,
                                                          const std::u16string&, bool, bool,
                                                          bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddCheckBoxDialog(RGUIVevoMapNode*, const std::u16string&,
                                                         bool, bool, bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddRadioButtonDialog(RGUIVevoMapNode*,
                                                            const std::u16string&, bool, bool,
                                                            bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddList(RGUIVevoMapNode*, const std::u16string&, bool,
                                               bool, bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddAlarm(RGUIVevoMapNode*, const std::u16string&, bool,
                                                bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddCalendarEvent(RGUIVevoMapNode*, const std::u16string&,
                                                        const std::u16string&, int64_t, int64_t,
                                                        bool, bool) {
  return nullptr;
}
RGUIControl* RVevoMapContentInsertion::AddTable(RGUIVevoMapNode*, const std::u16string&, bool,
                                                bool) {
  return nullptr;
}
void RVevoMapContentInsertion::PlaceNewContent(RGUIVevoMapNode*, RGUIVevoMapNodeChild*, bool,
                                               float, float, float, float, float, bool) {}
void RVevoMapContentInsertion::RecordContentCreated(RGUIVevoMapNode*, RGUIVevoMapNodeChild*,
                                                    int) {}
RGUIVevoMapNode* RVevoMapContentInsertion::CreateNode(RGUIVevoMapEditor*, const std::u16string&,
                                                      float, float, bool) {
  return nullptr;
}
RGUIVevoMapNode* RVevoMapContentInsertion::CreateChildNode(RGUIVevoMapEditor*, RGUIVevoMapNode*,
                                                           const std::u16string&, bool, bool,
                                                           int, bool) {
  return nullptr;
}
void RVevoMapContentInsertion::ChooseBodyTextPlacement(RGUIVevoMapEditor*) {}
