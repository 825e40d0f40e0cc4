// The start-test dialog on real windows: the settings it reads and writes (only on "Start
// test"), the context it hands over, the task check on its thread with its gauge and its abort,
// the host list and the port of an online test, and the display test.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

#include "avifile/registry_store.h"
#include "common/dialog_place.h"
#include "media/open_media.h"
#include "player/full_screen_wnd.h"
#include "player/play_start_wnd.h"
#include "player/player_offline.h"
#include "src/player/player_fixture.h"
#include "support/control_fit.h"
#include "support/run_command.h"
#include "support/screenshot.h"
#include "support/ui_driver.h"

namespace {

using namespace vixo_test;

// Runs the start dialog on real windows over a fresh player and a five-clip task, with settings
// kept in a temporary folder and every message box logged by the prompt log instead of shown.
class StartDialogTest : public PlayerTest {
 protected:
  void SetUp() override {
    // Points the configuration folder at the temporary home, so the settings file read by
    // settingsFile starts absent in each test and nothing outside the test is touched.
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    // Five tiny clips, named without an extension: the check opens them as the player will.
    VideoSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.frames = 2;
    // Each clip must be written, since the check opens every included file; an empty result from
    // writeVideo means success.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(writeVideo(media / ("f" + std::to_string(i)), spec), "");
    // The task file path is only recorded; the dialogs read the task from the loaded copy, and
    // tests change loaded.task before building a dialog.
    loaded = LoadedTask(dsisTask(5), fromUtf8(media / "task.vixo"));
  }
  void TearDown() override {
    // The player is released before the base tear-down runs, so the base runs with no player of
    // this test left alive.
    player.reset();
    PlayerTest::TearDown();
  }

  // A DSIS task of files f0 (the reference) .. f(n-1) of the media folder.
  Task dsisTask(int files) {
    // Every file gets weight 1, so all of them are included in the check; file 0 is the one
    // reference.
    Task task;
    task.name = L"Lab task";
    for (int i = 0; i < files; ++i)
      task.files.push_back(
          {L"id" + std::to_wstring(i), fromUtf8(media / ("f" + std::to_string(i))), 1});
    task.references = {0};
    task.properties["method"] = makeStringValue("DSIS");
    task.properties["trainingQuestions"] = Any::of(0LL);
    return task;
  }

  // Writes the values the dialog reads at construction; a failed write stops the test at once
  // rather than leaving the dialog to read stale values.
  static void storeSettings(int display, const std::wstring& observer, int port,
                            const std::string& host, int hostIdx) {
    RegistryStore store = RegistryStore::open(L"vixo");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store.setDword(L"display", display));
    ASSERT_TRUE(store.setString(L"observer", observer));
    ASSERT_TRUE(store.setDword(L"port", port));
    ASSERT_TRUE(store.setUtf8String(L"host", host));
    ASSERT_TRUE(store.setDword(L"hostIdx", hostIdx));
  }
  // Reads the whole settings file as bytes; a missing file gives an empty string, so comparing
  // before and after also catches a file being created.
  std::string settingsFile() const {
    std::ifstream in(home / "Orlo/vixo.json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Shows the dialog modally with no one to answer it: for dialogs that end by themselves. A
  // timer ends it with -7 after ten seconds if it would not.
  static int showUnattended(wxDialog& dialog) {
    // The guard lives on this stack frame, so it is stopped when the call returns and cannot fire
    // into a later test.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      // Only a dialog still in its modal loop is ended; -7 is a code no dialog returns, so a hang
      // shows up as a failed code check.
      if (dialog.IsModal()) dialog.EndModal(-7);
    });
    guard.StartOnce(10000);
    return vixo::showModal(dialog);
  }

  // Waits inside the dialog's modal loop until its check is over.
  static bool checkOver(PlayStartWnd& dialog) {
    // Stops also when the dialog has left its modal loop, so a check that failed and ended the
    // dialog does not wait out the full timeout.
    return runEventsUntil([&] { return dialog.checkDone->get() || !dialog.IsModal(); });
  }

  // The check of the loaded task passes: the gauge is full and nothing is reported; then the
  // dialog is cancelled.
  void expectCheckPassed() {
    // Built anew for each call so the check runs over whatever loaded.task holds at that moment.
    PlayStartWndOffline dialog(loaded, player.get(), false);
    const int code = runScripted(dialog, [&](wxDialog&) {
      ASSERT_TRUE(checkOver(dialog));
      EXPECT_EQ(dialog.checkProgressGauge->GetValue(), 100);
      click(dialog.cancelButton);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_TRUE(prompts.seen.empty());
  }

  TempFolder home;
  TempFolder media;
  LoadedTask loaded;
  std::unique_ptr<PlayerOffline> player = std::make_unique<PlayerOffline>();
  PromptLog prompts;
};

// An offline start reads the stored settings, trims the typed name and saves everything only when
// "Start test" is clicked.
TEST_F(StartDialogTest, OfflineStartWritesTheSettingsAndHandsOverTheTrimmedName) {
  // The host holds non-ASCII UTF-8 bytes, to show they survive the store, the combo box and the
  // context unchanged.
  storeSettings(0, L"Ann", 9000, "h\xc3\xb4te.example", -1);
  PlayStartWndOffline dialog(loaded, player.get(), false);
  EXPECT_EQ(dialog.GetTitle(), "Start Test - Orlo VIXO 2.1 BETA r12218");
  EXPECT_EQ(dialog.testNameLabel->GetLabel(), "Lab task");
  // Five files less the one reference give four questions.
  EXPECT_EQ(dialog.questionCountLabel->GetLabel(), "4");
  EXPECT_EQ(dialog.observerNameText->GetValue(), "Ann");
  EXPECT_EQ(dialog.portText->GetValue(), "9000");
  EXPECT_EQ(dialog.hostCombo->GetValue(), wxString::FromUTF8("h\xc3\xb4te.example"));
  EXPECT_EQ(dialog.displayChoice->GetSelection(), 0);
  EXPECT_TRUE(dialog.observerNameCaptionLabel->IsShown());
  EXPECT_FALSE(dialog.serverHostCaptionLabel->IsShown());
  EXPECT_FALSE(dialog.debugRunLabel->IsShown());
  // "Start test" stays disabled until the task check has finished.
  EXPECT_FALSE(dialog.startTestButton->IsEnabled());
  // Taken now to prove that typing into the dialog writes nothing before "Start test".
  const std::string before = settingsFile();

  wxPoint centre;
  const int code = runScripted(dialog, [&](wxDialog&) {
    ASSERT_TRUE(checkOver(dialog));
    EXPECT_EQ(dialog.checkProgressGauge->GetValue(), 100);
    EXPECT_FALSE(dialog.checkingTaskLabel->IsShown());
    // Leading spaces, a tab and trailing spaces are all cut: the context gets "Bob Lee".
    dialog.observerNameText->SetValue("  \tBob Lee  ");
    EXPECT_EQ(settingsFile(), before) << "nothing is written before \"Start test\"";
    // Taken before the click, since the questions window is placed at the centre the dialog had
    // when the test started.
    centre = vixo::windowCentre(dialog);
    click(dialog.startTestButton);
  });
  // 0 is the code of a started test, as opposed to wxID_CANCEL or wxID_ABORT.
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(prompts.seen.empty());

  const PlayContext& context = dialog.playContext;
  EXPECT_EQ(context.player, player.get());
  EXPECT_EQ(context.expert, L"Bob Lee");
  EXPECT_EQ(context.host, "h\xc3\xb4te.example");
  EXPECT_EQ(context.port, 9000);
  EXPECT_FALSE(context.network);
  EXPECT_FALSE(context.debug);
  EXPECT_EQ(context.loadedTask.task.name, L"Lab task");
  EXPECT_EQ(context.loadedTask.path, loaded.path);
  // The full-screen window is moved to the display picked in the choice, here index 0.
  EXPECT_EQ(player->fullScreenWnd->displayIndex, 0);
  EXPECT_EQ(wxPoint(player->questionsX, player->questionsY), centre);

  const PlayStartWnd::Settings saved = readStartSettings();
  EXPECT_EQ(saved.display, 0);
  EXPECT_EQ(saved.observer, L"Bob Lee");
  EXPECT_EQ(saved.port, 9000);
  EXPECT_EQ(saved.host, "h\xc3\xb4te.example");  // UTF-8 both ways
  // The stored -1 is written back, since no listed address was picked offline.
  EXPECT_EQ(saved.hostIdx, -1);
}

// The last observer's name is filled in. The next observer clicks into it, at its end or in its
// middle, or tabs into it, and types a name: the typed name replaces the old one.
TEST_F(StartDialogTest, TypingIntoTheFilledNameReplacesIt) {
  // Each case reaches the filled field a different way, so replacing the old name does not depend
  // on how the focus arrived.
  const struct {
    const char* how;
    int at;  // where the click lands, in pixels from the field's right edge; 0: the Tab key
  } cases[] = {{"a click after the name", 20}, {"a click inside the name", -1}, {"Tab", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    storeSettings(0, L"Alice", 8080, "", -1);
    PlayStartWndOffline dialog(loaded, player.get(), false);
    const int code = runScripted(dialog, [&](wxDialog&) {
      ASSERT_TRUE(checkOver(dialog));
      wxTextCtrl* name = dialog.observerNameText;
      EXPECT_EQ(name->GetValue(), "Alice");
      // at 0 stands for the keyboard way in.
      if (c.at == 0) {
        dialog.displayChoice->SetFocus();  // the control before the name field
        settle(50);
        sendKey(name, WXK_TAB, wxMOD_SHIFT);
      } else {
        // The focus is moved away first, so the click below is what gives the field its focus.
        dialog.cancelButton->SetFocus();
        settle(50);
        // A positive at lands that many pixels left of the right edge, past the end of "Alice"; a
        // negative at lands four pixels after the width of "Al", between its letters.
        const int x = c.at > 0 ? name->GetSize().x - c.at : name->GetTextExtent("Al").x + 4;
        clickAt(name, x, name->GetSize().y / 2);
      }
      settle(50);
      ASSERT_TRUE(name->HasFocus());
      wxUIActionSimulator keys;
      // Typed text reaches the field only if all of "Alice" was selected when the focus came in;
      // otherwise the result would mix old and new letters.
      keys.Text("Bob");
      settle(100);
      EXPECT_EQ(name->GetValue(), "Bob");
      click(dialog.startTestButton);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dialog.playContext.expert, L"Bob");
  }
}

// A freshly opened dialog takes what the observer types: the focus is in the name field, and
// Enter presses "Start test" once the check has passed. Online, the focus is in the host field.
TEST_F(StartDialogTest, TheNameTypedIntoAFreshDialogAndEnterStartTheTest) {
  // Both kinds of dialog are run in turn, since they put the first focus in different fields.
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    std::unique_ptr<PlayStartWnd> dialog;
    if (online)
      dialog = std::make_unique<PlayStartWndOnline>(loaded, player.get(), false);
    else
      dialog = std::make_unique<PlayStartWndOffline>(loaded, player.get(), false);
    std::vector<std::string> others;  // dialogs that opened over it
    wxWindow* focused = nullptr;
    // The answerer is called for every modal dialog, so any other box that opens, such as an error
    // from the check, is recorded and cancelled instead of blocking the test.
    vixo::setModalAnswerer([&](wxDialog& shown) {
      if (&shown != dialog.get()) {
        others.push_back(shown.GetTitle().utf8_string());
        shown.EndModal(wxID_CANCEL);
        return;
      }
      EXPECT_TRUE(waitOnScreen(&shown));
      ASSERT_TRUE(checkOver(*dialog));
      focused = wxWindow::FindFocus();
      // Simulated keys go to the window under the pointer, so it is moved onto the dialog before
      // typing.
      pointAt(&shown);  // the keys go to the window under the pointer
      wxUIActionSimulator keys;
      // Online nothing is typed: the name field is hidden there and Enter alone must start the
      // test.
      if (!online) keys.Text("Observer Two");
      settle(100);
      keys.Char(WXK_RETURN);
      // If Enter did not end the dialog, it is ended with -1 so the loop returns and the code
      // check fails instead of the test hanging.
      if (!waitUntilEnded(shown)) shown.EndModal(-1);
    });
    const int code = vixo::showModal(*dialog);
    // Cleared so later dialogs in this process are not answered by this lambda.
    vixo::setModalAnswerer({});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(others, std::vector<std::string>{});
    if (online) {
      // The combo box may hand its focus to an inner child window, so either it or a child of it
      // counts.
      EXPECT_TRUE(focused && wxGetTopLevelParent(focused) == dialog.get() &&
                  (focused == dialog->hostCombo || focused->GetParent() == dialog->hostCombo));
      EXPECT_EQ(dialog->playContext.expert, L"");
    } else {
      EXPECT_EQ(focused, dialog->observerNameText);
      EXPECT_EQ(dialog->playContext.expert, L"Observer Two");
    }
  }
}

// The task's name and the port are shown whole: "&" is no mnemonic mark, and the port field
// has room for five digits. A name too long for the screen is shortened, whole in its tooltip.
TEST_F(StartDialogTest, TheTaskNameAndThePortAreShownWhole) {
  storeSettings(0, L"", 18080, "", -1);
  // One name holds an ampersand; the other is 250 letters, longer than the screen can show.
  for (const std::wstring& name : {std::wstring(L"blur & noise"), std::wstring(250, L'n')}) {
    loaded.task.name = name;
    PlayStartWndOnline dialog(loaded, player.get(), false);
    dialog.Show();
    EXPECT_TRUE(waitOnScreen(&dialog));
    // Only the short name is below 20 characters, so this picks the branch of each case.
    if (name.size() < 20) {
      EXPECT_EQ(dialog.testNameLabel->GetLabelText().utf8_string(), "blur & noise");
    } else {
      EXPECT_LT(dialog.testNameLabel->GetLabelText().size(), name.size());
      EXPECT_TRUE(dialog.testNameLabel->GetLabelText().EndsWith("..."));
      ASSERT_TRUE(dialog.testNameLabel->GetToolTip());
      EXPECT_EQ(dialog.testNameLabel->GetToolTip()->GetTip(), name);
    }
    // Even with the long name the dialog stays within display 0, and no control is clipped.
    EXPECT_TRUE(vixo::displayRect(0).Contains(dialog.GetScreenRect()));
    EXPECT_EQ(cutControls(&dialog), std::vector<std::string>{});
    wxTextCtrl* port = dialog.portText;
    EXPECT_EQ(port->GetValue(), "18080");
    // The field must be at least as wide as the five digits of 18080 need.
    EXPECT_GE(port->GetSize().x, port->GetSizeFromTextSize(port->GetTextExtent("18080")).x);
    dialog.Hide();
  }
}

// Cancel writes nothing, even after the name was changed.
TEST_F(StartDialogTest, CancelWritesNothing) {
  storeSettings(0, L"Ann", 8080, "", -1);
  const std::string before = settingsFile();
  // The third argument marks a debug run, which shows its label.
  PlayStartWndOffline dialog(loaded, player.get(), true);
  EXPECT_TRUE(dialog.debugRunLabel->IsShown());
  const int code = runScripted(dialog, [&](wxDialog&) {
    ASSERT_TRUE(checkOver(dialog));
    dialog.observerNameText->SetValue("Carl");
    click(dialog.cancelButton);
  });
  EXPECT_EQ(code, wxID_CANCEL);
  EXPECT_EQ(settingsFile(), before);
}

// The temporary home holds no settings yet, so every field shows its default, with port 8080 and
// no saved host index.
TEST_F(StartDialogTest, NoSettingsYetShowTheDefaults) {
  PlayStartWndOffline dialog(loaded, player.get(), false);
  EXPECT_EQ(dialog.observerNameText->GetValue(), "");
  EXPECT_EQ(dialog.portText->GetValue(), "8080");
  EXPECT_EQ(dialog.hostCombo->GetValue(), "");
  EXPECT_EQ(dialog.displayChoice->GetSelection(), 0);
  EXPECT_EQ(dialog.savedHostIndex, -1);
}

// A stored display index past the last display selects nothing, while the choice still lists every
// display.
TEST_F(StartDialogTest, ADisplayThatIsGoneLeavesTheChoiceEmpty) {
  storeSettings(7, L"", 8080, "", -1);
  PlayStartWndOffline dialog(loaded, player.get(), false);
  EXPECT_EQ(dialog.displayChoice->GetCount(), vixo::displayCount());
  EXPECT_EQ(dialog.displayChoice->GetSelection(), wxNOT_FOUND);
}

// Offline, "Start test" needs a name with at least one character that is not a space or tab;
// online the name is ignored.
TEST_F(StartDialogTest, TheObserverNameDecidesOfflineAndNothingOnline) {
  const struct {
    bool online;
    const char* name;
    bool enabled;
  } cases[] = {{false, "", false},
               {false, "  \t ", false},
               {false, " x ", true},
               {true, "", true},
               {true, " ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.online ? "online " : "offline ") + "\"" + c.name + "\"");
    std::unique_ptr<PlayStartWnd> dialog;
    if (c.online)
      dialog = std::make_unique<PlayStartWndOnline>(loaded, player.get(), false);
    else
      dialog = std::make_unique<PlayStartWndOffline>(loaded, player.get(), false);
    // Offline shows the name field and hides the host box; online does the opposite.
    EXPECT_EQ(dialog->observerNameText->IsShown(), !c.online);
    EXPECT_EQ(dialog->hostCombo->IsShown(), c.online);
    EXPECT_TRUE(dialog->displayTestButton->IsShown());
    runScripted(*dialog, [&](wxDialog&) {
      ASSERT_TRUE(checkOver(*dialog));
      dialog->observerNameText->SetValue(c.name);
      settle();
      EXPECT_EQ(dialog->startTestButton->IsEnabled(), c.enabled);
      click(dialog->cancelButton);
    });
  }
}

// The port is read from the leading digits after optional spaces and sign, and "Start test" needs
// it within 1 to 65535.
TEST_F(StartDialogTest, OnlineStartNeedsAPortOfOneTo65535) {
  const struct {
    const char* text;
    int port;
    bool enabled;
  } cases[] = {{"8080", 8080, true}, {"1", 1, true},          {"65535", 65535, true},
               {"0", 0, false},      {"65536", 65536, false}, {"-1", -1, false},
               {"80x", 80, true},    {" +81", 81, true},      {"x80", 0, false},
               {"", 0, false}};
  PlayStartWndOnline dialog(loaded, player.get(), false);
  runScripted(dialog, [&](wxDialog&) {
    ASSERT_TRUE(checkOver(dialog));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      dialog.portText->SetValue(c.text);
      EXPECT_EQ(dialog.portNumber(), c.port);
      EXPECT_EQ(dialog.startTestButton->IsEnabled(), c.enabled);
    }
    dialog.portText->SetValue("8081");
    // The host is trimmed like the name: the context and the store get it without the spaces.
    dialog.hostCombo->SetValue(wxString::FromUTF8(" h\xc3\xb6st "));
    click(dialog.startTestButton);
  });
  EXPECT_TRUE(dialog.playContext.network);
  EXPECT_EQ(dialog.playContext.port, 8081);
  EXPECT_EQ(dialog.playContext.host, "h\xc3\xb6st");
  EXPECT_EQ(dialog.playContext.expert, L"");
  const PlayStartWnd::Settings saved = readStartSettings();
  EXPECT_EQ(saved.port, 8081);
  EXPECT_EQ(saved.host, "h\xc3\xb6st");
  // The host was typed, not picked from the list, so its index is -1.
  EXPECT_EQ(saved.hostIdx, -1);  // typed, not picked
}

// A saved index within the list selects that address; out of range or -1 falls back to the first;
// an empty list shows nothing, not even the stored typed host.
TEST_F(StartDialogTest, TheSavedHostIndexPicksAListedAddressOrTheFirst) {
  const struct {
    int hostIdx;
    std::vector<std::string> addresses;
    const char* shown;
  } cases[] = {{2, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, "10.0.0.3"},
               {2, {"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},
               {-1, {"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},
               {0, {}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostIdx);
    storeSettings(0, L"", 8080, "typed.example", c.hostIdx);
    PlayStartWndOnline dialog(loaded, player.get(), false);
    dialog.fillHostList(c.addresses);
    EXPECT_EQ(dialog.hostCombo->GetCount(), c.addresses.size());
    EXPECT_EQ(dialog.hostCombo->GetValue(), c.shown);
  }
}

// An offline start stores -1 as the host index, so the next online dialog offers the first address
// rather than the one saved before.
TEST_F(StartDialogTest, AnOfflineStartMakesTheNextOnlineDialogOfferTheFirstAddress) {
  storeSettings(0, L"Ann", 8080, "10.0.0.2", 1);
  {
    PlayStartWndOffline dialog(loaded, player.get(), false);
    runScripted(dialog, [&](wxDialog&) {
      ASSERT_TRUE(checkOver(dialog));
      click(dialog.startTestButton);
    });
    EXPECT_EQ(readStartSettings().hostIdx, -1);
  }
  PlayStartWndOnline dialog(loaded, player.get(), false);
  dialog.fillHostList({"10.0.0.1", "10.0.0.2"});
  EXPECT_EQ(dialog.hostCombo->GetValue(), "10.0.0.1");
}

// With f2 gone the check opens f0 and f1, then fails: two of five files is 40 on the gauge, its
// value when the error box comes up.
TEST_F(StartDialogTest, TheGaugeFollowsTheCheckUntilAFileDoesNotOpen) {
  std::filesystem::remove(media / "f2");
  std::vector<int> gaugeAtBox;
  PlayStartWndOffline dialog(loaded, player.get(), false);
  prompts.answer = [&](const vixo::Prompt&) {
    gaugeAtBox.push_back(dialog.checkProgressGauge->GetValue());
    return wxID_OK;
  };
  // The failed check ends the dialog by itself with wxID_ABORT.
  EXPECT_EQ(showUnattended(dialog), wxID_ABORT);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].caption, "Task checking");
  EXPECT_EQ(prompts.seen[0].text, "Error checking task: can't open file:\nid2");
  EXPECT_EQ(prompts.seen[0].style, wxOK | wxICON_ERROR);
  // The error box is parented to the start dialog.
  EXPECT_EQ(prompts.seen[0].parent, &dialog);
  EXPECT_EQ(gaugeAtBox, std::vector<int>{40});
  EXPECT_TRUE(dialog.checkFailed->get());
  EXPECT_FALSE(dialog.startTestButton->IsEnabled());
}

// Files of weight 0 are not opened, so a missing file and a folder among them pass the check.
TEST_F(StartDialogTest, ExcludedFilesAreNotOpenedAndAFolderIsNoFile) {
  Task task = dsisTask(3);
  task.files.push_back({L"gone", fromUtf8(media / "missing"), 0});
  task.files.push_back({L"folder", fromUtf8(media.path()), 0});
  loaded.task = task;
  expectCheckPassed();

  // File 2 has weight 1, so a folder in its place is opened, fails and is named by its id.
  loaded.task.files[2].path = fromUtf8(media.path());  // a folder where a video should be
  PlayStartWndOffline again(loaded, player.get(), false);
  EXPECT_EQ(showUnattended(again), wxID_ABORT);
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].text, "Error checking task: can't open file:\nid2");
}

// Files that an operator adds through "All files" and the player cannot show: each is found by
// the check, before the pass, and named; pictures and videos that play pass it.
TEST_F(StartDialogTest, TheCheckOpensEachFileAsThePlayerWill) {
  // Runs ffmpeg into the media folder with its output merged, checks its exit status and returns
  // the new file's path.
  const auto ffmpeg = [&](const std::string& arguments, const std::string& name) {
    int status = 0;
    runCommand("ffmpeg -v error -y " + arguments + " " + shellQuote(media / name) + " 2>&1",
               status);
    EXPECT_EQ(status, 0) << name;
    return media / name;
  };
  // Writes the given bytes as the whole file and returns its path.
  const auto text = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(media / name) << bytes;
    return media / name;
  };
  // A real 21 by 13 picture, saved as PNG, to set against the text file that only has a picture's
  // extension.
  wxImage picture(21, 13);
  picture.SetRGB(wxRect(0, 0, 21, 13), 0, 128, 255);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(media / "still.png"), wxBITMAP_TYPE_PNG));
  const struct {
    std::string file;
    bool passes;
  } cases[] = {
      {text("notes.txt", "Clip list\nf0 reference\nf1 test\n"), false},
      {ffmpeg("-f lavfi -i sine=frequency=440:duration=1", "tone.wav"), false},
      {text("looks like.png", "not a picture"), false},
      {text("empty.mkv", ""), false},
      {media / "still.png", true},
      // 4:4:4 at an odd size and 30000/1001 frames per second, as the ffmpeg command makes it.
      {ffmpeg("-f lavfi -i testsrc=size=99x61:rate=30000/1001:duration=0.2 -pix_fmt yuv444p",
              "clip 444.mkv"),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    prompts.seen.clear();
    // A fresh three-file task each time, with only file 1 replaced, so a failure names id1.
    loaded.task = dsisTask(3);
    loaded.task.files[1].path = fromUtf8(c.file);
    if (c.passes) {
      expectCheckPassed();
    } else {
      PlayStartWndOffline dialog(loaded, player.get(), false);
      EXPECT_EQ(showUnattended(dialog), wxID_ABORT);
      ASSERT_EQ(prompts.seen.size(), 1u);
      EXPECT_EQ(prompts.seen[0].text, "Error checking task: can't open file:\nid1");
    }
  }
}

// Reading a file can throw (memory for a picture larger than the machine can hold): that file
// does not open, the check says so and ends, and nothing leaves its thread.
TEST_F(StartDialogTest, AFileWhoseReadingThrowsDoesNotOpen) {
  const struct {
    const char* what;
    std::function<void()> fail;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }},
      {"a decoder error", [] { throw std::runtime_error("decoder broke"); }},
      {"something that is no exception", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.seen.clear();
    PlayStartWndOffline dialog(loaded, player.get(), false);
    // f0 opens; the path of f1 throws the case's exception, which checkFiles must catch on its own
    // thread.
    const auto opens = [&](const std::wstring& path) -> bool {
      if (path.find(L"f1") != std::wstring::npos) c.fail();
      return true;
    };
    // checkFiles is run directly with the stub opener, and joined before the events are run, so
    // its results reach the dialog only when runEventsUntil processes them.
    std::thread check(PlayStartWnd::checkFiles, &dialog, dialog.events.helper(), loaded.task.files,
                      opens);
    check.join();
    EXPECT_TRUE(runEventsUntil([&] { return dialog.checkDone->get() && !prompts.seen.empty(); }));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].text, "Error checking task: can't open file:\nid1");
    EXPECT_TRUE(dialog.checkFailed->get());
    // Only f0 opened before the throw: one of five files is 20 on the gauge.
    EXPECT_EQ(dialog.checkProgressGauge->GetValue(), 20);
  }
}

// Both files have weight 0, so there is nothing to open: the check ends with the gauge at 0 and no
// prompt.
TEST_F(StartDialogTest, AFileCheckOfNoFilesIsDoneAtOnce) {
  PlayStartWndOffline dialog(loaded, player.get(), false);
  std::thread check(PlayStartWnd::checkFiles, &dialog, dialog.events.helper(),
                    std::vector<TaskFile>{{L"a", L"/nowhere/a", 0}, {L"b", L"/nowhere/b", 0}},
                    mediaOpens);
  check.join();
  EXPECT_TRUE(runEventsUntil([&] { return dialog.checkDone->get(); }));
  EXPECT_EQ(dialog.checkProgressGauge->GetValue(), 0);
  EXPECT_TRUE(prompts.seen.empty());
}

// Validation errors are found before the modal loop runs; the dialog still ends with the abort
// code.
TEST_F(StartDialogTest, ValidationErrorsEndTheDialogWithTheAbortCode) {
  // One file with no reference gives two errors, each shown in its own box with the same caption.
  loaded.task = dsisTask(1);
  loaded.task.references.clear();  // too few files, and no reference: two errors
  PlayStartWndOffline dialog(loaded, player.get(), false);
  // The errors are found before the modal loop starts, yet the dialog still returns wxID_ABORT
  // through the loop.
  EXPECT_EQ(showUnattended(dialog), wxID_ABORT);
  ASSERT_EQ(prompts.captions(), (std::vector<wxString>{"Task checking", "Task checking"}));
  for (const auto& seen : prompts.seen) {
    EXPECT_EQ(seen.text, "Task has error(s), please, edit task via task editor");
    EXPECT_EQ(seen.style, wxOK | wxICON_ERROR);
  }
  EXPECT_FALSE(dialog.startTestButton->IsEnabled());
}

TEST_F(StartDialogTest, TheDisplayTestRunsOnTheChosenDisplayWithTheOtherWindowsDisabled) {
  // A second top-level window, to see whether the display test disables it.
  auto* other = new wxFrame(nullptr, wxID_ANY, "other window", wxPoint(0, 0), wxSize(200, 100));
  other->Show();
  PlayStartWndOffline dialog(loaded, player.get(), false);
  bool otherEnabledDuringTest = true;
  bool fullScreenShown = false;
  wxTimer probe;
  // Polled every 50 ms; it records whether the other window was enabled at a moment the
  // full-screen window was shown.
  probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (player->fullScreenWnd && player->fullScreenWnd->IsShown()) {
      fullScreenShown = true;
      otherEnabledDuringTest = other->IsEnabled();
    }
  });
  runScripted(dialog, [&](wxDialog&) {
    ASSERT_TRUE(checkOver(dialog));
    probe.Start(50);
    // click returns only after the display test and its message box are over, so the probe covers
    // the whole test.
    click(dialog.displayTestButton);
    probe.Stop();
    EXPECT_TRUE(dialog.IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    // The pointer ends at the top-left corner of the display test button.
    EXPECT_EQ(wxGetMousePosition(), dialog.displayTestButton->ClientToScreen(wxPoint(0, 0)));
    click(dialog.cancelButton);
  });
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].caption, "Display test");
  EXPECT_EQ(prompts.seen[0].text,
            "Simple animation with moving white rectange will be showed on selected display");
  EXPECT_EQ(prompts.seen[0].style, wxOK | wxCENTRE);
  EXPECT_TRUE(fullScreenShown);
  EXPECT_FALSE(otherEnabledDuringTest);
  EXPECT_EQ(player->fullScreenWnd->displayIndex, 0);
  // Destroyed here so the tear-down finds no window left.
  other->Destroy();
}

// Both the link and a left press on the logo open the About box; each opening is answered at once
// and its title recorded.
TEST_F(StartDialogTest, TheLogoAndTheLinkOpenTheAboutBox) {
  PlayStartWndOffline dialog(loaded, player.get(), false);
  std::vector<wxString> shown;
  vixo::setModalAnswerer([&](wxDialog& about) {
    shown.push_back(about.GetTitle());
    about.EndModal(0);
  });
  // The event is sent straight to the link's handler, so no browser is opened.
  wxHyperlinkEvent link(dialog.productLink, dialog.productLink->GetId(), "http://example.com");
  dialog.productLink->GetEventHandler()->ProcessEvent(link);
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetEventObject(dialog.logoPicture);
  dialog.logoPicture->GetEventHandler()->ProcessEvent(press);
  EXPECT_TRUE(runEventsUntil([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown, (std::vector<wxString>{"About Orlo VIXO", "About Orlo VIXO"}));
}

// The link opens the About box over the dialog, and Esc closes it again.
TEST_F(StartDialogTest, EscClosesTheAboutBoxOpenedByTheLink) {
  // The answerer serves both dialogs: for the start dialog it clicks the link, which opens the
  // About box inside this same call, and then cancels.
  PlayStartWndOffline dialog(loaded, player.get(), false);
  std::vector<std::string> closedByEsc;
  vixo::setModalAnswerer([&](wxDialog& shown) {
    EXPECT_TRUE(waitOnScreen(&shown));
    if (&shown == &dialog) {
      click(dialog.productLink);
      settle(100);
      click(dialog.cancelButton);
    } else {
      // Esc must end the About box by itself; only then is its title recorded.
      sendKey(&shown, WXK_ESCAPE);
      if (waitUntilEnded(shown))
        closedByEsc.push_back(shown.GetTitle().utf8_string());
      else
        shown.EndModal(-1);
    }
    // Every dialog this answerer saw must have ended; otherwise it is ended with -1 so the test
    // fails instead of hanging.
    if (!waitUntilEnded(shown)) shown.EndModal(-1);
  });
  EXPECT_EQ(vixo::showModal(dialog), wxID_CANCEL);
  vixo::setModalAnswerer({});
  EXPECT_EQ(closedByEsc, std::vector<std::string>{"About Orlo VIXO"});
}

// Shows the offline debug dialog and the online one with two listed addresses, the stored index 0
// selecting the first, and saves a picture of each.
TEST_F(StartDialogTest, Screenshots) {
  storeSettings(0, L"Ann", 8080, "", 0);
  PlayStartWndOffline offline(loaded, player.get(), true);
  PlayStartWndOnline online(loaded, player.get(), false);
  online.fillHostList({"192.168.1.20", "10.0.0.7"});
  EXPECT_FALSE(saveScreenshot(&offline, "start_dialog_offline_debug").empty());
  // Each dialog is hidden after its picture, so the next screenshot is not taken over it.
  offline.Hide();
  EXPECT_FALSE(saveScreenshot(&online, "start_dialog_online").empty());
  online.Hide();
}

}  // namespace
