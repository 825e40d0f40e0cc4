// The prompt road: answerers reply in place of a person, and a modal answerer works on the real
// dialog inside its own modal loop.
#include "common/prompt.h"

#include "common/dialog_place.h"
#include "common/name_label.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/temp_folder.h"

namespace {

struct Answerers {
  ~Answerers() {
    vixo::setPromptAnswerer({});
    vixo::setFilePromptAnswerer({});
    vixo::setModalAnswerer({});
  }
};

TEST(Prompt, AnswererSeesTheWholePromptAndItsAnswerIsReturned) {
  Answerers restore;
  std::vector<vixo::Prompt> seen;
  vixo::setPromptAnswerer([&](const vixo::Prompt& p) {
    seen.push_back(p);
    return wxID_NO;
  });
  vixo::Prompt prompt;
  prompt.caption = "Error saving results";
  prompt.text = "Can't save results.";
  prompt.style = wxYES_NO | wxICON_ERROR;
  prompt.yesLabel = "Try again";
  prompt.noLabel = "Exit";
  EXPECT_EQ(vixo::showPrompt(prompt), wxID_NO);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Error saving results");
  EXPECT_EQ(seen[0].text, "Can't save results.");
  EXPECT_EQ(seen[0].style, wxYES_NO | wxICON_ERROR);
  EXPECT_EQ(seen[0].yesLabel, "Try again");
  EXPECT_EQ(seen[0].noLabel, "Exit");
}

TEST(Prompt, FileAnswererPicksThePaths) {
  Answerers restore;
  vixo::setFilePromptAnswerer([](const vixo::FilePrompt& p) {
    EXPECT_EQ(p.message, "Load VIXO task");
    EXPECT_TRUE(p.style & wxFD_OPEN);
    return std::vector<wxString>{"/tmp/a.vixo"};
  });
  vixo::FilePrompt prompt;
  prompt.message = "Load VIXO task";
  prompt.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  EXPECT_EQ(vixo::showFilePrompt(prompt), std::vector<wxString>{"/tmp/a.vixo"});

  vixo::setFilePromptAnswerer([](const vixo::FilePrompt&) { return std::vector<wxString>{}; });
  EXPECT_TRUE(vixo::showFilePrompt(prompt).empty());
}

// A name chosen for saving that does not end with one of the filter's extensions gets the
// first, as the choosers of other desktops add it: dates and versions in a name are no
// extension. A name that ends with one of them stays as chosen.
TEST(Prompt, ASaveChooserAddsTheFiltersExtensionToANameWithoutOne) {
  Answerers restore;
  const wxString task = "VIXO task files (*.vixo)|*.vixo";
  const wxString pictures = "Pictures (*.png;*.jpg)|*.png;*.jpg";
  const long save = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  const struct {
    const char* what;
    wxString wildcard;
    long style;
    wxString chosen, expected;
  } cases[] = {
      {"a task", task, save, "/nowhere/ncA", "/nowhere/ncA.vixo"},
      {"a table", "CSV files (*.csv)|*.csv", save, "/nowhere/results", "/nowhere/results.csv"},
      {"with its extension", task, save, "/nowhere/ncA.vixo", "/nowhere/ncA.vixo"},
      {"its extension in capitals", task, save, "/nowhere/ncA.VIXO", "/nowhere/ncA.VIXO"},
      {"a dated name", task, save, "/nowhere/study 2026.12.12", "/nowhere/study 2026.12.12.vixo"},
      {"a version in the name", task, save, "/nowhere/Lab v1.2", "/nowhere/Lab v1.2.vixo"},
      {"a name ending with a dot", task, save, "/nowhere/name.", "/nowhere/name.vixo"},
      {"a name ending with dots", task, save, "/nowhere/name..", "/nowhere/name.vixo"},
      {"another extension", task, save, "/nowhere/clip.v2", "/nowhere/clip.v2.vixo"},
      {"the extension inside the name", task, save, "/nowhere/a.vixo.bak",
       "/nowhere/a.vixo.bak.vixo"},
      {"a dotted table", "CSV files (*.csv)|*.csv", save, "/nowhere/results 1.5",
       "/nowhere/results 1.5.csv"},
      {"a dot in the folder only", task, save, "/no.where/ncA", "/no.where/ncA.vixo"},
      {"a name not in ASCII", task, save, wxString::FromUTF8("/nowhere/наблюдатель №2"),
       wxString::FromUTF8("/nowhere/наблюдатель №2.vixo")},
      {"not in ASCII, with a dot", task, save, wxString::FromUTF8("/nowhere/опыт 1.2"),
       wxString::FromUTF8("/nowhere/опыт 1.2.vixo")},
      {"no overwrite prompt asked", task, wxFD_SAVE, "/nowhere/ncA", "/nowhere/ncA.vixo"},
      {"a bare pattern", "*.csv", save, "/nowhere/results", "/nowhere/results.csv"},
      {"the first of a filter's patterns", pictures, save, "/nowhere/still", "/nowhere/still.png"},
      {"the second of a filter's patterns", pictures, save, "/nowhere/still.jpg",
       "/nowhere/still.jpg"},
      {"the second, in capitals", pictures, save, "/nowhere/still.JPG", "/nowhere/still.JPG"},
      {"another filter's extension", pictures, save, "/nowhere/still.vixo",
       "/nowhere/still.vixo.png"},
      {"a filter of every file", "All files (*)|*", save, "/nowhere/ncA", "/nowhere/ncA"},
      {"every file, a dotted name", "All files (*)|*", save, "/nowhere/study 2026.12.12",
       "/nowhere/study 2026.12.12"},
      {"a folder, whose write fails", task, save, "/tmp", "/tmp"},
      {"an open chooser", task, wxFD_OPEN, "/nowhere/ncA", "/nowhere/ncA"},
      {"an open chooser, a dotted name", task, wxFD_OPEN, "/nowhere/study 2026.12.12",
       "/nowhere/study 2026.12.12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vixo::setFilePromptAnswerer(
        [&](const vixo::FilePrompt&) { return std::vector<wxString>{c.chosen}; });
    vixo::FilePrompt prompt;
    prompt.message = "Save VIXO task";
    prompt.wildcard = c.wildcard;
    prompt.style = c.style;
    EXPECT_EQ(vixo::showFilePrompt(prompt), std::vector<wxString>{c.expected});
  }
}

// The file written may exist: the person is asked once, about that file (the desktop's chooser,
// which would ask about the name as typed, asks nothing), whether the extension was added or
// typed; "Cancel" opens the chooser again at that name. The chooser is told to ask nothing.
TEST(Prompt, AnExistingFileIsReplacedOnlyWhenAllowed) {
  Answerers restore;
  vixo_test::TempFolder folder;
  std::ofstream(folder / "ncA.vixo") << "{}";
  std::ofstream(folder / "ncA") << "{}";  // as an earlier release saved a name typed so
  const wxString typed = wxString::FromUTF8(folder / "ncA");
  const wxString existing = wxString::FromUTF8(folder / "ncA.vixo");
  for (const wxString& chosenName : {typed, existing}) {
    for (const int answer : {wxID_YES, wxID_NO}) {
      SCOPED_TRACE((chosenName == typed ? "typed without its extension, " : "typed whole, ") +
                   std::string(answer == wxID_YES ? "Replace" : "Cancel"));
      std::vector<vixo::FilePrompt> choosers;
      vixo::setFilePromptAnswerer([&](const vixo::FilePrompt& p) {
        choosers.push_back(p);
        // The second time the person gives up.
        return choosers.size() == 1 ? std::vector<wxString>{chosenName} : std::vector<wxString>{};
      });
      std::vector<vixo::Prompt> questions;
      vixo::setPromptAnswerer([&](const vixo::Prompt& p) {
        questions.push_back(p);
        return answer;
      });
      vixo::FilePrompt prompt;
      prompt.message = "Save VIXO task";
      prompt.wildcard = "VIXO task files (*.vixo)|*.vixo";
      prompt.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
      const std::vector<wxString> chosen = vixo::showFilePrompt(prompt);

      ASSERT_EQ(questions.size(), 1u);
      EXPECT_EQ(questions[0].caption, "Confirm Save As");
      EXPECT_TRUE(questions[0].text.StartsWith(
          wxString::FromUTF8("A file named “ncA.vixo” already exists. Do you want to replace it?")))
          << questions[0].text;
      EXPECT_EQ(questions[0].yesLabel, "Replace");
      EXPECT_TRUE(questions[0].style & wxNO_DEFAULT);
      if (answer == wxID_YES) {
        EXPECT_EQ(chosen, std::vector<wxString>{existing});
        EXPECT_EQ(choosers.size(), 1u);
      } else {
        EXPECT_TRUE(chosen.empty());
        ASSERT_EQ(choosers.size(), 2u);
        EXPECT_EQ(choosers[1].defaultDir, wxString::FromUTF8(folder.path()));
        EXPECT_EQ(choosers[1].defaultFile, "ncA.vixo");
      }
    }
  }

  // Without the overwrite prompt, or where no file of the name written exists, nothing is asked.
  std::filesystem::remove(folder / "ncA.vixo");
  std::vector<vixo::Prompt> questions;
  vixo::setPromptAnswerer([&](const vixo::Prompt& p) {
    questions.push_back(p);
    return wxID_NO;
  });
  for (const long style : {long(wxFD_SAVE | wxFD_OVERWRITE_PROMPT), long(wxFD_SAVE)}) {
    vixo::setFilePromptAnswerer(
        [&](const vixo::FilePrompt&) { return std::vector<wxString>{typed}; });
    vixo::FilePrompt prompt;
    prompt.wildcard = "VIXO task files (*.vixo)|*.vixo";
    prompt.style = style;
    EXPECT_EQ(vixo::showFilePrompt(prompt), std::vector<wxString>{existing});
  }
  std::ofstream(folder / "ncA.vixo") << "{}";
  vixo::FilePrompt prompt;
  prompt.wildcard = "VIXO task files (*.vixo)|*.vixo";
  prompt.style = wxFD_SAVE;
  EXPECT_EQ(vixo::showFilePrompt(prompt), std::vector<wxString>{existing});
  EXPECT_TRUE(questions.empty());
}

// Lines wrapped to a width, each character 10 pixels wide: a long path breaks after a slash, a
// long name within itself, and nothing is lost.
TEST(WrapToWidth, BreaksLongLinesWhereTheyAllowAndKeepsEveryCharacter) {
  const auto width = [](const wxString& line) { return 10 * static_cast<int>(line.size()); };
  const struct {
    const char* what;
    wxString text, expected;
  } cases[] = {
      {"lines that fit", "Results at\nsaved", "Results at\nsaved"},
      {"a path, after its slashes", "/home/lab/tasks/small.vixo", "/home/lab/\ntasks/\nsmall.vixo"},
      {"a name longer than a line", "/t/vm-Observer xxxxxxxxxxxxxxxxxxxx",
       "/t/vm-\nObserver \nxxxxxxxxxx\nxxxxxxxxxx"},
      {"a break too early to use", "a/bcdefghijklmnop", "a/bcdefghi\njklmnop"},
      {"empty lines kept", "\nshort\n\n", "\nshort\n\n"},
      {"no text", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const wxString wrapped = vixo::wrapToWidth(c.text, 100, width);
    EXPECT_EQ(wrapped, c.expected);
    for (const wxString& line : wxSplit(wrapped, '\n', 0)) EXPECT_LE(width(line), 100) << line;
  }
  // Not even one character fits: one a line.
  EXPECT_EQ(vixo::wrapToWidth("abc", 5, width), "a\nb\nc");
}

TEST(Prompt, ModalAnswererWorksTheRealDialogInsideItsLoop) {
  Answerers restore;
  wxDialog dialog(nullptr, wxID_ANY, "Your name");
  auto* name = new wxTextCtrl(&dialog, wxID_ANY);
  new wxButton(&dialog, wxID_OK, "OK", wxPoint(0, 40));
  bool wasModal = false;
  vixo::setModalAnswerer([&](wxDialog& shown) {
    wasModal = shown.IsModal();
    name->ChangeValue("Ann");
    shown.EndModal(wxID_OK);
  });
  EXPECT_EQ(vixo::showModal(dialog), wxID_OK);
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(name->GetValue(), "Ann");
}

// The real box, worked once it is on the screen: Esc and the window's close button answer
// "Cancel", as the desktop's own box does, also where the box has no such button; a box
// without a point of its own stands inside the work area, however long its one line is.
TEST(Prompt, EscAndCloseAnswerCancelOnTheRealBox) {
  Answerers restore;
  const struct {
    const char* what;
    long style;
  } styles[] = {
      {"OK", wxOK},
      {"Yes and No", wxYES_NO},
      {"Yes, No and Cancel", wxYES_NO | wxCANCEL},
      {"OK and Cancel", wxOK | wxCANCEL},
  };
  const wxRect area = vixo::workAreaAt(wxGetMousePosition());
  for (const auto& s : styles) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(std::string(s.what) + (escape ? ", Esc" : ", closed"));
      wxRect seen;
      wxTimer look;
      look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
          auto* box = dynamic_cast<wxDialog*>(window);
          if (!box || !box->IsModal() || box->GetTitle() != "Question") continue;
          look.Stop();
          seen = box->GetRect();
          if (escape) {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(box);
            box->GetEventHandler()->ProcessEvent(key);
          } else {
            box->Close();
          }
          // A box that stays open fails the case instead of the run.
          if (box->IsModal()) box->EndModal(-1);
        }
      });
      look.Start(20);
      vixo::Prompt prompt;
      prompt.caption = "Question";
      prompt.text = "Replace /" + wxString(400, 'x') + "?";
      prompt.style = s.style;
      EXPECT_EQ(vixo::showPrompt(prompt), wxID_CANCEL);
      look.Stop();
      EXPECT_TRUE(area.Contains(seen))
          << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    }
  }
}

}  // namespace
