// The one road by which the system asks a person something: message boxes, file choosers and
// modal dialogs. GUI thread only.
//
// Tests (never users) install answerers that reply in place of a person, so whole flows run
// under a virtual display: a prompt answerer returns the button a person would press, a file
// answerer the paths a person would pick, and a modal answerer is called once the dialog's own
// modal loop runs, to set its controls and end it as a person would.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

class wxDialog;
class wxWindow;

namespace vixo {

// A message box. `style` takes the toolkit's flags: wxOK, wxYES_NO, wxCANCEL, wxNO_DEFAULT,
// wxCANCEL_DEFAULT, wxICON_INFORMATION, wxICON_WARNING, wxICON_ERROR, wxICON_QUESTION,
// wxCENTRE. A non-empty label replaces the toolkit's own on that button.
struct Prompt {
  wxWindow* parent = nullptr;
  wxString caption;
  wxString text;
  long style = 0;
  wxString okLabel, yesLabel, noLabel, cancelLabel;
  // When set, the box is centred on this screen point as placeDialogAt places dialogs
  // (common/dialog_place.h), the mouse pointer moved onto it; otherwise it is centred on its
  // parent's window, or on the display that holds the pointer.
  std::optional<wxPoint> at;
};

// Shows the box modally; wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL (also for Esc and the
// window's close button). The box stays inside the work area of its display, its long lines
// wrapped with every character shown.
int showPrompt(const Prompt& prompt);

// A file chooser. `style` takes wxFD_OPEN, wxFD_SAVE, wxFD_MULTIPLE, wxFD_FILE_MUST_EXIST,
// wxFD_OVERWRITE_PROMPT.
struct FilePrompt {
  wxWindow* parent = nullptr;
  wxString message;
  wxString defaultDir;
  wxString defaultFile;
  wxString wildcard;
  long style = 0;
};

// The chosen paths, full; empty when the chooser was cancelled. A save chooser's name that does
// not end with one of the chosen filter's extensions (ignoring case) gets the filter's first
// (".vixo" of "VIXO task files (*.vixo)|*.vixo"), as other desktops' choosers add it; when a
// file of the name so made exists and the style asks, the person is asked once whether to
// replace it (the desktop's chooser asks nothing), and "Cancel" shows the chooser again.
std::vector<wxString> showFilePrompt(const FilePrompt& prompt);

// The patterns of the wildcard's filter number `filter` ("*.png" and "*.jpg" of
// "Pictures (*.png;*.jpg)|*.png;*.jpg"); a bare pattern is a filter of its own.
std::vector<wxString> filterPatterns(const wxString& wildcard, int filter);
// The path a save chooser's choice is written to under the filter's patterns: as it is when its
// file name matches one of them (ignoring case; "*" matches every name), otherwise with the
// first pattern's extension added, after the dots that end the name.
wxString withExtension(const wxString& path, const std::vector<wxString>& patterns);

// Runs the dialog's modal loop and returns its end code.
int showModal(wxDialog& dialog);

// Answerers for tests. An empty function restores the real boxes, choosers and dialogs.
using PromptAnswerer = std::function<int(const Prompt&)>;
using FilePromptAnswerer = std::function<std::vector<wxString>(const FilePrompt&)>;
using ModalAnswerer = std::function<void(wxDialog&)>;
void setPromptAnswerer(PromptAnswerer answerer);
void setFilePromptAnswerer(FilePromptAnswerer answerer);
void setModalAnswerer(ModalAnswerer answerer);

}  // namespace vixo
