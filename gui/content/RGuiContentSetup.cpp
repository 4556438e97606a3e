/*
 * Ties each content control's type number to the static function that creates it and, for the
 * classes that have one, to the function that copies it. The factory can then build these controls
 * from a number alone. The audio player's hooks are installed in the same pass.
 */
#include "gui/content/RGuiContentSetup.h"

#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIAudioRecorder.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIGridView.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageCropper.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RGUIView.h"
#include "gui/content/RGUIVolumeControl.h"
#include "gui/core/RGUIControlTypes.h"

void InstallGuiContent() {
  // The two-argument form names no copy routine; the view, the volume control and several others
  // are registered this way.
  RegisterControlType(RGUIView::kType, &RGUIView::Create);
  RegisterControlType(RGUIListView::kType, &RGUIListView::Create, &RGUIListView::CopyListView);
  RegisterControlType(RGUIImageView::kType, &RGUIImageView::Create, &RGUIImageView::CopyImageView);
  RegisterControlType(RGUIImageViewer::kType, &RGUIImageViewer::Create);
  RegisterControlType(RGUIImageCropper::kType, &RGUIImageCropper::Create);
  RegisterControlType(RGUIGridView::kType, &RGUIGridView::Create, &RGUIGridView::CopyGridView);
  RegisterControlType(RGUIHyperLink::kType, &RGUIHyperLink::Create, &RGUIHyperLink::CopyHyperLink);
  RegisterControlType(RGUIAlarm::kType, &RGUIAlarm::Create, &RGUIAlarm::CopyAlarm);
  RegisterControlType(RGUICalendarEvent::kType, &RGUICalendarEvent::Create,
                      &RGUICalendarEvent::CopyCalendarEvent);
  // The volume control checks its player against this same type number before using it, so the
  // class and its number must stay paired.
  RegisterControlType(RGUIAudioPlayer::kType, &RGUIAudioPlayer::Create,
                      &RGUIAudioPlayer::CopyAudioPlayer);
  // Not a control type of its own, but a separate set-up step that belongs to the audio player
  // registered just above.
  InstallAudioPlayerHooks();
  RegisterControlType(RGUIDetailList::kType, &RGUIDetailList::Create,
                      &RGUIDetailList::CopyDetailList);
  RegisterControlType(RGUIDetailListItem::kType, &RGUIDetailListItem::Create,
                      &RGUIDetailListItem::CopyDetailListItem);
  // Creating this type has side effects: its constructor makes the new control the shared one and
  // adds it to the top layer.
  RegisterControlType(RGUIVolumeControl::kType, &RGUIVolumeControl::Create);
  RegisterControlType(RGUITreeView::kType, &RGUITreeView::Create);
  RegisterControlType(RGUIAudioRecorder::kType, &RGUIAudioRecorder::Create);
  RegisterControlType(RGUISpreadSheet::kType, &RGUISpreadSheet::Create,
                      &RGUISpreadSheet::CopySpreadSheet);
  RegisterControlType(RGUIDetailListWithBar::kType, &RGUIDetailListWithBar::Create,
                      &RGUIDetailListWithBar::CopyDetailListWithBar);
  RegisterControlType(RGUIListEditor::kType, &RGUIListEditor::Create);
}
