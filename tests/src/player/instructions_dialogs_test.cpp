// The dialog before a question's video (texts, keys and links) and the send-archive dialog
// (mailto link, clipboard, file manager), worked inside their modal loops.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "avifile/avi_system.h"
#include "player/dlg_before_video.h"
#include "player/dlg_send_archive.h"
#include "run_dialog_fixture.h"
#include "support/control_fit.h"
#include "support/fake_file_manager.h"
#include "support/temp_folder.h"

namespace {

using vixo_test::click;
using vixo_test::runScripted;
using vixo_test::sendKey;

// Every test here builds its dialog on one forty-file DSIS task and a play counted at 2, which the
// dialog shows as question "3/40".
class InstructionsDialogTest : public vixo_test::RunDialogTest {
 protected:
  const Task task = vixo_test::fortyFileTask("DSIS");
  // play is initialised from task, so it must stay declared after task: members are built in
  // declaration order.
  vixo_test::CountedPlay play{task, 2};
};

// The same checks run twice, once ending the dialog with the space key and once by clicking the
// start link, each on a freshly built dialog.
TEST_F(InstructionsDialogTest, QuestionInstructionsStartWithSpaceOrTheLink) {
  const wxString message = "Please watch the video and remember its quality.";
  for (bool bySpace : {true, false}) {
    SCOPED_TRACE(bySpace ? "space" : "link");
    DlgBeforeVideo dialog(parent, message, false, true, true, true, &play, &interrupter);
    EXPECT_EQ(dialog.GetTitle(), "");
    EXPECT_EQ(dialog.taskNameValueLabel->GetLabel(), "Faces at low bit rates");
    EXPECT_EQ(dialog.expertNameValueLabel->GetLabel(), wxString(L"Jana Nováková"));
    EXPECT_EQ(dialog.questionNumberValueLabel->GetLabel(), "3/40");
    EXPECT_EQ(dialog.messageLabel->GetLabel(), message);
    EXPECT_EQ(dialog.hotkeysLabel->GetLabel(), "Hotkeys:\n<space> - pause\n<esc> - interrupt");
    runScripted(dialog, [&](wxDialog&) {
      EXPECT_TRUE(dialog.hotkeysLabel->IsShownOnScreen());
      EXPECT_TRUE(dialog.startLink->IsShownOnScreen());
      EXPECT_FALSE(dialog.sequenceALink->IsShown());
      EXPECT_FALSE(dialog.sequenceBLink->IsShown());
      // A stray key must not end the modal loop, so the dialog is still modal right after it.
      sendKey(&dialog, 'a');  // no sequence to choose here
      EXPECT_TRUE(dialog.IsModal());
      if (bySpace)
        sendKey(&dialog, WXK_SPACE);
      else
        click(dialog.startLink);
    });
    // A plain start records an answer but no key: key stays 0, unlike a sequence choice.
    EXPECT_TRUE(dialog.answered);
    EXPECT_EQ(dialog.key, 0);
  }
}

// This differs from the first test's dialog only in its third flag, and that alone drops the
// "<space> - pause" line.
TEST_F(InstructionsDialogTest, WithoutPauseTheHotKeysHaveTwoLines) {
  DlgBeforeVideo dialog(parent, "m", false, true, false, true, &play, &interrupter);
  EXPECT_EQ(dialog.hotkeysLabel->GetLabel(), "Hotkeys:\n<esc> - interrupt");
}

// Each row is either a key code or the link to click, and the key the dialog should record; a
// lowercase 'b' must still be stored as 'B'.
TEST_F(InstructionsDialogTest, ChoosingTheSequenceToWatchFirst) {
  const struct {
    bool key;
    int code;
    char chosen;
  } rows[] = {{true, 'b', 'B'}, {true, 'A', 'A'}, {false, 'A', 'A'}, {false, 'B', 'B'}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key ? "key " : "link ") + char(row.code));
    // With the first flag set and the second cleared, the two sequence links replace the start
    // link, and space no longer ends the dialog.
    DlgBeforeVideo dialog(parent, "Choose the sequence to watch first.", true, false, true, true,
                          &play, &interrupter);
    runScripted(dialog, [&](wxDialog&) {
      EXPECT_FALSE(dialog.startLink->IsShown());
      EXPECT_TRUE(dialog.sequenceALink->IsShownOnScreen());
      EXPECT_TRUE(dialog.sequenceBLink->IsShownOnScreen());
      sendKey(&dialog, WXK_SPACE);  // no plain start here
      EXPECT_TRUE(dialog.IsModal());
      if (row.key)
        sendKey(&dialog, row.code);
      else
        click(row.code == 'A' ? dialog.sequenceALink : dialog.sequenceBLink);
    });
    EXPECT_TRUE(dialog.answered);
    EXPECT_EQ(dialog.key, row.chosen);
  }
}

// With every flag cleared nothing can answer the dialog, so it is shown modelessly; a modal loop
// here would never return.
TEST_F(InstructionsDialogTest, OnlineVariantHasNoPromptsNoHotKeysAndNoKeys) {
  DlgBeforeVideo dialog(parent, "Watch the screen", false, false, false, false, &play,
                        &interrupter);
  dialog.Show();
  ASSERT_TRUE(vixo_test::waitOnScreen(&dialog));
  EXPECT_FALSE(dialog.hotkeysLabel->IsShown());
  EXPECT_FALSE(dialog.startLink->IsShown());
  EXPECT_FALSE(dialog.sequenceALink->IsShown());
  EXPECT_FALSE(dialog.sequenceBLink->IsShown());
  sendKey(&dialog, WXK_SPACE);
  sendKey(&dialog, 'A');
  // Neither space nor 'A' answers or hides this dialog.
  EXPECT_FALSE(dialog.answered);
  EXPECT_TRUE(dialog.IsShown());
}

// Names are shown as they were given, "&" included; a name too long for the screen is shortened
// with its whole text as the tooltip, and the dialog stays within the screen. An online pass
// has no observer at this machine: no name is shown.
TEST_F(InstructionsDialogTest, NamesAreShownWholeOrShortenedToTheScreen) {
  // The task is copied so that its name can carry an "&" without touching the fixture's task.
  Task named = task;
  named.name = L"blur & noise";
  // "Observer " has 9 characters, so with the 241 x's the name is 250 characters long.
  const std::wstring longName = L"Observer " + std::wstring(241, L'x');
  const struct {
    const char* what;
    std::wstring expert;
    bool online;
  } cases[] = {{"names with &", L"Ann & Bob", false},
               {"a name of 250 characters", longName, false},
               {"online", L"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vixo_test::CountedPlay counted(named, 2, c.expert, c.online);
    DlgBeforeVideo dialog(parent, "Watch the screen", false, !c.online, true, !c.online, &counted,
                          &interrupter);
    dialog.Show();
    ASSERT_TRUE(vixo_test::waitOnScreen(&dialog));
    EXPECT_EQ(dialog.taskNameValueLabel->GetLabelText().utf8_string(), "blur & noise");
    EXPECT_EQ(dialog.expertNameCaptionLabel->IsShown(), !c.online);
    EXPECT_EQ(dialog.expertNameValueLabel->IsShown(), !c.online);
    const wxString shown = dialog.expertNameValueLabel->GetLabelText();
    // Names under 20 characters ("Ann & Bob", and the empty online one) must appear unchanged with
    // no tooltip; only the 250-character name reaches the shortened branch.
    if (c.expert.size() < 20) {
      EXPECT_EQ(shown.ToStdWstring(), c.expert);
      EXPECT_FALSE(dialog.expertNameValueLabel->GetToolTip());
    } else {
      EXPECT_LT(shown.size(), c.expert.size());
      EXPECT_TRUE(shown.StartsWith("Observer xxx") && shown.EndsWith("...")) << shown;
      ASSERT_TRUE(dialog.expertNameValueLabel->GetToolTip());
      EXPECT_EQ(dialog.expertNameValueLabel->GetToolTip()->GetTip().ToStdWstring(), c.expert);
    }
    // The dialog must fit inside a 1280 x 1024 screen even with the long name.
    EXPECT_TRUE(wxRect(0, 0, 1280, 1024).Contains(dialog.GetScreenRect()))
        << dialog.GetScreenRect().width;
    EXPECT_EQ(vixo_test::cutControls(&dialog), std::vector<std::string>{});
    // Hiding the dialog before the next case keeps one dialog shown at a time.
    dialog.Hide();
  }
}

// The first Close is refused by the interrupter and leaves the dialog modal; the second is allowed
// and ends the loop, so the interrupter is asked twice and no answer is recorded.
TEST_F(InstructionsDialogTest, ClosingGoesThroughTheInterrupter) {
  DlgBeforeVideo dialog(parent, "m", false, true, true, true, &play, &interrupter);
  interrupter.answer = false;
  runScripted(dialog, [&](wxDialog&) {
    EXPECT_FALSE(dialog.Close());
    EXPECT_TRUE(dialog.IsModal());
    interrupter.answer = true;
    EXPECT_TRUE(dialog.Close());
  });
  EXPECT_EQ(interrupter.asked.size(), 2u);
  EXPECT_FALSE(dialog.answered);
  EXPECT_EQ(dialog.key, 0);
}

// Returns marker texts instead of failing, so a mismatched expectation shows whether the clipboard
// could not be opened or held no text.
std::wstring clipboardText() {
  wxClipboardLocker locker;
  if (!locker) return L"<no clipboard>";
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return L"<no text>";
  return data.GetText().ToStdWstring();
}

TEST_F(InstructionsDialogTest, SendArchiveOffersTheAddressAndTheArchive) {
  vixo_test::TempFolder temp;
  // The file name holds spaces, which the file manager check below expects percent-encoded.
  const std::string archive = temp / "faces.vixo.archives/lab-pc Jana 2024-05-02.vixores";
  const std::wstring archivePath = fromUtf8(archive);
  DlgSendArchive dialog(parent, L"r&d@lab.example.org", archivePath);
  EXPECT_EQ(dialog.GetTitle(), "Please, send results");
  EXPECT_EQ(dialog.addressLink->GetLabelText(), "r&d@lab.example.org");
  // The "&" is kept as it is in both the label and the mailto link.
  EXPECT_EQ(dialog.addressLink->GetURL(), "mailto:r&d@lab.example.org");
  EXPECT_EQ(dialog.archivePathText->GetValue().ToStdWstring(), archivePath);
  EXPECT_FALSE(dialog.archivePathText->IsEditable());

  // files stays null when no session bus is present, and then the file-manager click is skipped.
  std::unique_ptr<vixo_test::FakeFileManager> files;
  // The test script runs the tests with a session bus; without one the file manager is left out.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    files = std::make_unique<vixo_test::FakeFileManager>();
    ASSERT_TRUE(files->running());
  }
  runScripted(dialog, [&](wxDialog&) {
    // It opens with the keys on its default button.
    EXPECT_EQ(wxWindow::FindFocus(), dialog.openInExplorerButton);
    click(dialog.copyAddressButton);
    EXPECT_EQ(clipboardText(), L"r&d@lab.example.org");
    click(dialog.copyPathButton);
    EXPECT_EQ(clipboardText(), archivePath);
    EXPECT_TRUE(dialog.IsModal());
    if (files) {
      click(dialog.openInExplorerButton);
      // The file manager answers asynchronously, so the loop polls up to 50 times at 20 ms each,
      // about one second, before the count is checked.
      for (int i = 0; i < 50 && files->shown().empty(); ++i) vixo_test::settle(20);
      ASSERT_EQ(files->shown().size(), 1u);
      // The archive is shown as a file URI whose spaces are encoded as %20.
      EXPECT_EQ(files->shown()[0], "file://" + temp.path() +
                                       "/faces.vixo.archives/lab-pc%20Jana%202024-05-02.vixores");
      EXPECT_TRUE(dialog.IsModal());
    }
    // Only the OK button ends the modal loop; the copy and open buttons leave it modal.
    click(dialog.okButton);
  });
}

}  // namespace
