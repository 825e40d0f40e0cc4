#include "common/prompt.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/weakref.h>
// After msgdlg.h, which declares its base class.
#include <wx/generic/msgdlgg.h>

#include <algorithm>
#include <utility>

#include "common/dialog_place.h"
#include "common/name_label.h"

namespace vixo {
namespace {

// GUI thread only, like everything here.
PromptAnswerer& promptAnswerer() {
  static PromptAnswerer answerer;
  return answerer;
}
FilePromptAnswerer& fileAnswerer() {
  static FilePromptAnswerer answerer;
  return answerer;
}
ModalAnswerer& modalAnswerer() {
  static ModalAnswerer answerer;
  return answerer;
}

// The widest line of a box placed at a point, and what the box needs beside its text (icon,
// margins, frame), in pixels.
constexpr int kWidestLine = 900;
constexpr int kBoxFrameWidth = 200;

// The labels and the answer of a message box of either kind.
template <class Box>
int runBox(Box& box, const Prompt& prompt) {
  const bool yesNo = (prompt.style & wxYES_NO) != 0;
  const bool cancel = (prompt.style & wxCANCEL) != 0;
  const wxString ok = prompt.okLabel.empty() ? wxString(wxGetTranslation("OK")) : prompt.okLabel;
  if (yesNo && cancel &&
      (!prompt.yesLabel.empty() || !prompt.noLabel.empty() || !prompt.cancelLabel.empty())) {
    box.SetYesNoCancelLabels(
        prompt.yesLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_YES) : prompt.yesLabel,
        prompt.noLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_NO) : prompt.noLabel,
        prompt.cancelLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_CANCEL)
                                   : prompt.cancelLabel);
  } else if (yesNo && (!prompt.yesLabel.empty() || !prompt.noLabel.empty())) {
    box.SetYesNoLabels(
        prompt.yesLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_YES) : prompt.yesLabel,
        prompt.noLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_NO) : prompt.noLabel);
  } else if (!yesNo && cancel && (!prompt.okLabel.empty() || !prompt.cancelLabel.empty())) {
    box.SetOKCancelLabels(ok, prompt.cancelLabel.empty() ? wxMessageDialog::ButtonLabel(wxID_CANCEL)
                                                         : prompt.cancelLabel);
  } else if (!prompt.okLabel.empty()) {
    box.SetOKLabel(prompt.okLabel);
  }
  return box.ShowModal();
}

}  // namespace

int showPrompt(const Prompt& prompt) {
  if (promptAnswerer()) return promptAnswerer()(prompt);
  if (!prompt.at) {
    wxMessageDialog box(prompt.parent, prompt.text, prompt.caption, prompt.style);
    // The native box is made and shown inside its own loop, without the toolkit's show.
    box.CallAfter([&box] {
      if (box.GetHandle()) box.Raise();
    });
    return runBox(box, prompt);
  }
  // The native box cannot be moved; the toolkit's own one is a dialog like any other. It
  // builds its controls when its modal loop starts, so it is placed once it is shown.
  wxGenericMessageDialog box(prompt.parent, prompt.text, prompt.caption, prompt.style);
  // The box is as wide as its longest line and a path has no spaces to wrap at: long lines are
  // broken so that the box fits the work area where it appears, every character shown.
  const wxRect area = workAreaAt(*prompt.at);
  const int widest = std::min(area.width - kBoxFrameWidth, kWidestLine);
  // Measured in the font of the box's text; the box has no window of its own before its loop.
  wxBitmap canvas(1, 1);
  wxMemoryDC dc(canvas);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  box.SetMessage(wrapToWidth(prompt.text, std::max(widest, kWidestLine / 4),
                             [&dc](const wxString& line) { return dc.GetTextExtent(line).x; }));
  presentSoon(&box);
  // Enter and Space answer with the default button, as they do in the native box.
  focusWhenShown(&box, [&box] { return box.GetDefaultItem(); });
  const wxPoint at = *prompt.at;
  box.Bind(wxEVT_SHOW, [&box, at](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) placeDialogAt(&box, at.x, at.y);
  });
  return runBox(box, prompt);
}

namespace {

// The paths chosen, and the filter chosen with them (the first for an answerer).
std::vector<wxString> choose(const FilePrompt& prompt, int& filter) {
  filter = 0;
  if (fileAnswerer()) return fileAnswerer()(prompt);
  wxFileDialog chooser(prompt.parent, prompt.message, prompt.defaultDir, prompt.defaultFile,
                       prompt.wildcard, prompt.style);
  std::vector<wxString> chosen;
  if (chooser.ShowModal() != wxID_OK) return chosen;
  filter = chooser.GetFilterIndex();
  if (prompt.style & wxFD_MULTIPLE) {
    wxArrayString paths;
    chooser.GetPaths(paths);
    chosen.assign(paths.begin(), paths.end());
  } else {
    chosen.push_back(chooser.GetPath());
  }
  return chosen;
}

}  // namespace

wxString filterExtension(const wxString& wildcard, int filter) {
  const wxArrayString parts = wxSplit(wildcard, '|', 0);
  // "description|pattern" pairs; a bare pattern is a filter of its own.
  const size_t at = parts.size() == 1 ? 0 : 2 * static_cast<size_t>(std::max(filter, 0)) + 1;
  if (at >= parts.size()) return {};
  const wxString pattern = parts[at].BeforeFirst(';').Strip(wxString::both);
  if (!pattern.StartsWith("*.")) return {};
  const wxString extension = pattern.Mid(1);
  if (extension.size() < 2 || extension.find_first_of("*?[") != wxString::npos) return {};
  return extension;
}

wxString withExtension(const wxString& path, const wxString& extension) {
  if (extension.empty()) return path;
  const wxFileName name(path);
  if (name.HasExt() || name.GetName().empty()) return path;
  return path + extension;
}

std::vector<wxString> showFilePrompt(const FilePrompt& prompt) {
  FilePrompt asked = prompt;
  for (;;) {
    int filter = 0;
    std::vector<wxString> chosen = choose(asked, filter);
    // A folder chosen is left as it is: its write fails with a clear message.
    if (chosen.size() != 1 || !(prompt.style & wxFD_SAVE) || wxDirExists(chosen.front()))
      return chosen;
    // GTK's chooser saves a name typed without an extension as it is, where the chooser of
    // other desktops adds the filter's: a task or table then lacks the extension that the
    // choosers and file managers look for.
    const wxString path = withExtension(chosen.front(), filterExtension(prompt.wildcard, filter));
    if (path == chosen.front() || !(prompt.style & wxFD_OVERWRITE_PROMPT) ||
        !wxFileName::Exists(path))
      return {path};
    // The chooser asked about the name typed, not about this one.
    const wxFileName name(path);
    Prompt question;
    question.parent = prompt.parent;
    question.caption = "Confirm Save As";
    question.text = wxString::Format(
        L"A file named \u201c%s\u201d already exists. Do you want to replace it?\n"
        L"The file already exists in \u201c%s\u201d. Replacing it will overwrite its contents.",
        name.GetFullName(), name.GetPath());
    question.style = wxYES_NO | wxNO_DEFAULT | wxICON_WARNING;
    question.yesLabel = "Replace";
    question.noLabel = "Cancel";
    if (showPrompt(question) == wxID_YES) return {path};
    // As after the chooser's own question: the choice is made again, from the same name.
    asked.defaultDir = name.GetPath();
    asked.defaultFile = name.GetFullName();
  }
}

int showModal(wxDialog& dialog) {
  presentSoon(&dialog);
  if (modalAnswerer() && wxTheApp) {
    // Answered once the dialog's own loop runs, as a person would answer it.
    wxWeakRef<wxDialog> weak(&dialog);
    ModalAnswerer answer = modalAnswerer();
    wxTheApp->CallAfter([weak, answer] {
      if (weak && weak->IsModal()) answer(*weak);
    });
  }
  return dialog.ShowModal();
}

void setPromptAnswerer(PromptAnswerer answerer) { promptAnswerer() = std::move(answerer); }
void setFilePromptAnswerer(FilePromptAnswerer answerer) { fileAnswerer() = std::move(answerer); }
void setModalAnswerer(ModalAnswerer answerer) { modalAnswerer() = std::move(answerer); }

}  // namespace vixo
