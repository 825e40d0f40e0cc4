#include "common/prompt.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/weakref.h>
#include <wx/window.h>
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

// The widest line of a box, and what the box needs beside its text (icon, margins, buttons,
// frame), in pixels.
constexpr int kWidestLine = 900;
constexpr int kBoxFrameWidth = 200;
constexpr int kBoxFrameHeight = 160;

// Where a box without a point of its own appears: on the window it belongs to, or else on the
// display that holds the pointer, as the desktop centres its own boxes.
wxPoint boxCentre(wxWindow* parent) {
  wxWindow* window = parent ? wxGetTopLevelParent(parent) : nullptr;
  if (window && window->IsShown()) return windowCentre(*window);
  const wxRect area = workAreaAt(wxGetMousePosition());
  return {area.x + area.width / 2, area.y + area.height / 2};
}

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
  // The toolkit's own box rather than the desktop's: the desktop's is as wide as its longest
  // line (a path or a long name has no space to wrap at) and cannot be placed, so it may reach
  // past the screen with its buttons. The toolkit's is a dialog like any other; it builds its
  // controls when its modal loop starts, so it is placed once it is shown.
  wxGenericMessageDialog box(prompt.parent, prompt.text, prompt.caption, prompt.style);
  const wxPoint at = prompt.at ? *prompt.at : boxCentre(prompt.parent);
  const wxRect area = workAreaAt(at);
  // Measured in the font of the box's text; the box has no window of its own before its loop.
  wxBitmap canvas(1, 1);
  wxMemoryDC dc(canvas);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const auto width = [&dc](const wxString& line) { return dc.GetTextExtent(line).x; };
  // Long lines are broken so that the box fits the work area where it appears, every character
  // shown; a text that would make the box taller than the area takes the area's whole width.
  const int widest = std::max(area.width - kBoxFrameWidth, kWidestLine / 4);
  wxString text = wrapToWidth(prompt.text, std::min(widest, kWidestLine), width);
  const int lines = static_cast<int>(text.Freq('\n')) + 1;
  if (lines * dc.GetCharHeight() + kBoxFrameHeight > area.height)
    text = wrapToWidth(prompt.text, widest, width);
  box.SetMessage(text);
  presentSoon(&box);
  // Enter and Space answer with the default button, as they do in the desktop's box.
  focusWhenShown(&box, [&box] { return box.GetDefaultItem(); });
  // Esc and the window's close button answer "Cancel", as they do in the desktop's box, also
  // where the box has no such button.
  const auto cancel = [&box](wxEvent& event) {
    if (box.FindWindow(wxID_CANCEL) || !box.IsModal()) return event.Skip();
    box.EndModal(wxID_CANCEL);
  };
  box.Bind(wxEVT_CHAR_HOOK, [cancel](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      cancel(event);
    else
      event.Skip();
  });
  box.Bind(wxEVT_CLOSE_WINDOW, [cancel](wxCloseEvent& event) { cancel(event); });
  const bool pointed = prompt.at.has_value();
  box.Bind(wxEVT_SHOW, [&box, at, pointed](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    // Only a box placed at a point takes the pointer along.
    if (pointed)
      placeDialogAt(&box, at.x, at.y);
    else
      keepAt(&box, at.x, at.y);
  });
  return runBox(box, prompt);
}

namespace {

// The paths chosen, and the filter chosen with them (the first for an answerer).
std::vector<wxString> choose(const FilePrompt& prompt, int& filter) {
  filter = 0;
  if (fileAnswerer()) return fileAnswerer()(prompt);
  // The desktop's chooser would ask about the name as typed, which may not be the file written
  // (an extension is added below): only the program's own question is asked, about that file.
  wxFileDialog chooser(prompt.parent, prompt.message, prompt.defaultDir, prompt.defaultFile,
                       prompt.wildcard, prompt.style & ~wxFD_OVERWRITE_PROMPT);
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

std::vector<wxString> filterPatterns(const wxString& wildcard, int filter) {
  const wxArrayString parts = wxSplit(wildcard, '|', 0);
  // "description|pattern" pairs; a bare pattern is a filter of its own.
  const size_t at = parts.size() == 1 ? 0 : 2 * static_cast<size_t>(std::max(filter, 0)) + 1;
  std::vector<wxString> patterns;
  if (at >= parts.size()) return patterns;
  for (wxString pattern : wxSplit(parts[at], ';', 0)) {
    pattern.Trim(true).Trim(false);
    if (!pattern.empty()) patterns.push_back(pattern);
  }
  return patterns;
}

wxString withExtension(const wxString& path, const std::vector<wxString>& patterns) {
  const size_t slash = path.find_last_of('/');
  const wxString folder = slash == wxString::npos ? wxString() : path.Left(slash + 1);
  const wxString name = path.Mid(folder.size());
  if (name.empty()) return path;
  const wxString lower = name.Lower();
  wxString extension;
  for (const wxString& pattern : patterns) {
    if (wxMatchWild(pattern.Lower(), lower, false)) return path;
    // Only a plain extension can be added.
    const wxString added = pattern.Mid(1);
    if (extension.empty() && pattern.StartsWith("*.") && added.size() > 1 &&
        added.find_first_of("*?[") == wxString::npos)
      extension = added;
  }
  if (extension.empty()) return path;
  // "name." is saved as "name.vixo", as the choosers of other desktops save it.
  wxString stem = name;
  while (stem.EndsWith(".")) stem.RemoveLast();
  if (stem.empty()) return path;
  return folder + stem + extension;
}

std::vector<wxString> showFilePrompt(const FilePrompt& prompt) {
  FilePrompt asked = prompt;
  for (;;) {
    int filter = 0;
    std::vector<wxString> chosen = choose(asked, filter);
    // A folder chosen is left as it is: its write fails with a clear message.
    if (chosen.size() != 1 || !(prompt.style & wxFD_SAVE) || wxDirExists(chosen.front()))
      return chosen;
    // GTK's chooser saves a name as it was typed, where the choosers of other desktops add the
    // filter's extension to a name without it ("study 2026.12.12", "Lab v1.2"): a task or table
    // then lacks the extension that the choosers' filters and the file managers look for.
    const wxString path = withExtension(chosen.front(), filterPatterns(prompt.wildcard, filter));
    if (!(prompt.style & wxFD_OVERWRITE_PROMPT) || !wxFileName::Exists(path)) return {path};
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
