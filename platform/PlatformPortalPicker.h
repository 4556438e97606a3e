#pragma once
// The desktop portal's file chooser (org.freedesktop.portal.FileChooser on
// the session bus) and the small session-bus services beside it. A pick
// runs on a worker thread with a private connection of its own: it calls
// OpenFile or SaveFile and waits for the request's Response signal, whose
// "uris" result carries the chosen file as a file:// URI. Only a Response
// sent by the connection that owns the portal's name counts. Response 1 is a
// cancel; any other failure (no bus, an error reply, another response, a URI
// that is not a local file) answers empty. A portal that cannot be asked
// at all (it runs without a file chooser and answers the call with an
// error) hands the pick to zenity or kdialog when one is on PATH. Only quick
// questions to the bus daemon itself run on the caller's thread.
#include <string>

#include "platform/PlatformFilePicker.h"

namespace Platform {

class PortalPicker : public FilePickerBackend {
 public:
  std::string Name() const override { return "portal"; }
  // The portal service runs on the session bus or the bus can start it.
  bool IsOffered() override;
  bool Start(const FilePickRequest& request, FilePickDone done) override;
};

// The local path of a "file://" URI, percent-decoded byte by byte; empty
// for other URIs, for a host other than none or "localhost", and for a path
// that is not valid UTF-8 or holds a zero byte.
std::string PathFromFileUri(const std::string& uri);
// "file://" and the path with every byte outside the unreserved set and
// '/' percent-encoded.
std::string FileUriFromPath(const std::string& path);

// Whether a well-known name runs on the session bus or can be started by
// it; false without a session bus.
bool SessionBusNameOffered(const std::string& name);

}  // namespace Platform
