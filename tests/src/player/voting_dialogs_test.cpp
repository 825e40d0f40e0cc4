// The DSIS, DSCQS and custom-question voting dialogs, worked with real keys and clicks inside
// their modal loops, the close that goes through the interrupter, and the list of displays.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "player/dlg_voting_custom.h"
#include "player/dlg_voting_dscqs.h"
#include "player/dlg_voting_dsis.h"
#include "player/list_displays.h"
#include "run_dialog_fixture.h"
#include "task/custom_question.h"

namespace {

using vixo_test::click;
using vixo_test::runScripted;
using vixo_test::sendKey;

// Every test uses the fixture's `parent` window and `interrupter`, and passes `&interrupter` to
// each dialog so that a close of the dialog is put to it.
class VotingDialogTest : public vixo_test::RunDialogTest {};

TEST_F(VotingDialogTest, DsisOpensAtThreeAndTheGradeKeysMoveTheSlider) {
  DlgVotingDSIS dialog(parent, &interrupter);
  EXPECT_EQ(dialog.GetTitle(), "Give your mark (DSIS method)");
  // A new DSIS dialog starts at the middle grade 3, and the label shows the same number as text.
  EXPECT_EQ(dialog.mark->get(), 3);
  EXPECT_EQ(dialog.choiceValueLabel->GetLabel(), "3");

  // {key, grade after it}: the digits 1..5 of both keyboards set the grade; 0, 6, 9 and the
  // pad's 0 change nothing.
  const struct {
    int key;
    int grade;
  } rows[] = {{'5', 5},         {'0', 5}, {'1', 1},         {'6', 1}, {WXK_NUMPAD4, 4},
              {WXK_NUMPAD0, 4}, {'9', 4}, {WXK_NUMPAD2, 2}, {'3', 3}};
  // The script runs while the dialog is modal, so each key goes through the dialog's own handlers.
  // When runScripted returns, the loop has ended and only the flags are left to check.
  runScripted(dialog, [&](wxDialog&) {
    for (const auto& row : rows) {
      // The key code is traced so that a failing row names the key that caused it.
      SCOPED_TRACE(row.key);
      sendKey(&dialog, row.key);
      EXPECT_EQ(dialog.mark->get(), row.grade);
      EXPECT_EQ(dialog.markSlider->GetValue(), row.grade);
      EXPECT_EQ(dialog.choiceValueLabel->GetLabel(), std::to_string(row.grade));
      // A grade key only changes the mark; it never ends the modal loop the way a button does.
      EXPECT_TRUE(dialog.IsModal());  // a grade key leaves the dialog open
    }
    // The table ends at 3, so '5' gives a last change just before OK, and OK must keep it (checked
    // as 5 below).
    sendKey(&dialog, '5');
    click(dialog.okButton);
  });
  EXPECT_TRUE(dialog.buttonPressed);
  EXPECT_FALSE(dialog.watchAgain);
  EXPECT_EQ(dialog.mark->get(), 5);
}

// The grade comes first so that a mark is already set when "Watch again" is pressed. buttonPressed
// is true for this button as well, so only watchAgain tells a replay from a mark.
TEST_F(VotingDialogTest, DsisWatchAgainAfterAGradeIsNoAnswer) {
  DlgVotingDSIS dialog(parent, &interrupter);
  runScripted(dialog, [&](wxDialog&) {
    sendKey(&dialog, '1');
    click(dialog.watchAgainButton);
  });
  EXPECT_TRUE(dialog.buttonPressed);
  EXPECT_TRUE(dialog.watchAgain);
}

TEST_F(VotingDialogTest, DscqsButtonsSetTheirFlags) {
  const struct {
    bool repeatButtons;
    const char* button;
    bool repeatA, repeatB;
  } rows[] = {
      {false, "OK", false, false},          {false, "Watch again", true, true},
      {true, "OK", false, false},           {true, "Repeat Seq. A", true, false},
      {true, "Repeat Seq. B", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.button) + (row.repeatButtons ? " type I" : " type II"));
    DlgVotingDSCQS dialog(parent, &interrupter, row.repeatButtons);
    // The button is found by its label among all four, so a row naming a label that no button has
    // stops at the assertion below. If two labels matched, the last one would be taken.
    wxButton* buttons[] = {dialog.okButton, dialog.watchAgainButton, dialog.repeatAButton,
                           dialog.repeatBButton};
    wxButton* pressed = nullptr;
    for (wxButton* b : buttons)
      if (b->GetLabel() == row.button) pressed = b;
    ASSERT_NE(pressed, nullptr);
    runScripted(dialog, [&](wxDialog&) { click(pressed); });
    EXPECT_TRUE(dialog.buttonPressed);
    EXPECT_EQ(dialog.repeatA, row.repeatA);
    EXPECT_EQ(dialog.repeatB, row.repeatB);
    // nobody touched the sliders
    EXPECT_EQ(dialog.markA->get(), 50);
    EXPECT_EQ(dialog.markB->get(), 50);
  }
}

TEST_F(VotingDialogTest, DscqsShowsTheButtonsOfItsTypeAndFollowsTheSliders) {
  {
    DlgVotingDSCQS dialog(parent, &interrupter, false);
    EXPECT_EQ(dialog.GetTitle(), "Give your mark (DSCQS method)");
    EXPECT_EQ(dialog.GetSize(), wxSize(403, 321));
    EXPECT_EQ(dialog.markALabel->GetLabel(), "A: 50");
    EXPECT_EQ(dialog.markBLabel->GetLabel(), "B: 50");
    // Values set through markAVar and markBVar outside the loop update the labels at once. They
    // are also what markA and markB report after OK (83 and 7 below).
    dialog.markAVar->set(83);
    dialog.markBVar->set(7);
    EXPECT_EQ(dialog.markALabel->GetLabel(), "A: 83");
    EXPECT_EQ(dialog.markBLabel->GetLabel(), "B: 7");
    runScripted(dialog, [&](wxDialog&) {
      // Visibility is checked inside the loop, since the dialog is on screen only while it is
      // modal.
      EXPECT_TRUE(dialog.watchAgainButton->IsShownOnScreen());
      EXPECT_FALSE(dialog.repeatAButton->IsShownOnScreen());
      EXPECT_FALSE(dialog.repeatBButton->IsShownOnScreen());
      // type II: the letters do nothing
      sendKey(&dialog, 'a');
      sendKey(&dialog, 'B');
      EXPECT_TRUE(dialog.IsModal());
      click(dialog.okButton);
    });
    EXPECT_FALSE(dialog.repeatA || dialog.repeatB);
    EXPECT_EQ(dialog.markA->get(), 83);
    EXPECT_EQ(dialog.markB->get(), 7);
  }
  // type I: either case of the letters acts as its repeat button
  const struct {
    int key;
    bool repeatA, repeatB;
  } keys[] = {{'a', true, false}, {'A', true, false}, {'b', false, true}, {'B', false, true}};
  for (const auto& row : keys) {
    SCOPED_TRACE(row.key);
    DlgVotingDSCQS dialog(parent, &interrupter, true);
    runScripted(dialog, [&](wxDialog&) {
      EXPECT_FALSE(dialog.watchAgainButton->IsShownOnScreen());
      EXPECT_TRUE(dialog.repeatAButton->IsShownOnScreen());
      EXPECT_TRUE(dialog.repeatBButton->IsShownOnScreen());
      sendKey(&dialog, row.key);
    });
    EXPECT_TRUE(dialog.buttonPressed);
    EXPECT_EQ(dialog.repeatA, row.repeatA);
    EXPECT_EQ(dialog.repeatB, row.repeatB);
  }
}

// Builds a question whose ranks count down from the number of variants. For three variants the
// ranks are 3, 2, 1, so the first variant ranks highest. An empty list gives a question with no
// variants.
CustomQuestion question(const std::wstring& text, std::vector<std::wstring> variants) {
  CustomQuestion q;
  q.text = text;
  double rank = static_cast<double>(variants.size());
  // The postfix decrement gives each variant the current rank before it drops by one. The texts
  // are moved out of the by-value copy.
  for (auto& v : variants) q.variants.push_back({rank--, std::move(v)});
  return q;
}

TEST_F(VotingDialogTest, CustomQuestionWithVariants) {
  // The operator's texts as written, "&" included.
  DlgVotingCustom dialog(parent,
                         question(L"How natural do faces & hands look?",
                                  {L"Natural", L"Slightly artificial & soft", L"Artificial"}),
                         &interrupter);
  EXPECT_EQ(dialog.GetTitle(), "Give your mark");
  // GetLabelText drops mnemonic markers, so equality with the raw text shows that "&" is displayed
  // as written rather than taken as an accelerator.
  EXPECT_EQ(dialog.questionLabel->GetLabelText(), "How natural do faces & hands look?");
  ASSERT_EQ(dialog.variantButtons.size(), 3u);
  EXPECT_EQ(dialog.variantButtons[1]->GetLabelText(), "Slightly artificial & soft");
  EXPECT_GE(dialog.GetSize().x, 400);
  runScripted(dialog, [&](wxDialog&) {
    // The qualified name reaches the text control of the stub base, which the derived `answerText`
    // value (read with get() below) hides.
    EXPECT_FALSE(dialog.DlgVotingCustomStub::answerText->IsShown());
    for (wxRadioButton* b : dialog.variantButtons) {
      EXPECT_TRUE(b->IsShownOnScreen());
      EXPECT_FALSE(b->GetValue());  // none chosen at the start
    }
    // OK stays disabled until a variant is chosen.
    EXPECT_FALSE(dialog.okButton->IsEnabled());
    click(dialog.variantButtons[2]);
    EXPECT_TRUE(dialog.variantButtons[2]->GetValue());
    // answerIndex is the position in variantButtons, not the rank: the third button gives 2
    // although its rank is 1.
    EXPECT_EQ(dialog.answerIndex->get(), 2);
    EXPECT_TRUE(dialog.okButton->IsEnabled());
    click(dialog.variantButtons[0]);
    EXPECT_FALSE(dialog.variantButtons[2]->GetValue());
    EXPECT_EQ(dialog.answerIndex->get(), 0);
    EXPECT_TRUE(dialog.okButton->IsEnabled());
    click(dialog.okButton);
  });
  EXPECT_TRUE(dialog.buttonPressed);
  EXPECT_FALSE(dialog.watchAgain);
  EXPECT_EQ(dialog.answerIndex->get(), 0);
  // With variants shown, the text answer stays empty.
  EXPECT_EQ(dialog.answerText->get(), "");
}

TEST_F(VotingDialogTest, CustomQuestionWithoutVariantsTakesText) {
  DlgVotingCustom dialog(parent, question(L"Describe the artefacts you saw", {}), &interrupter);
  wxTextCtrl* field = dialog.DlgVotingCustomStub::answerText;
  EXPECT_TRUE(dialog.variantButtons.empty());
  runScripted(dialog, [&](wxDialog&) {
    EXPECT_TRUE(field->IsShownOnScreen());
    EXPECT_FALSE(dialog.okButton->IsEnabled());
    // The field is clicked first so that it has the focus for the typed keys.
    click(field);
    for (char c : std::string("blocky")) sendKey(field, c);
    EXPECT_EQ(field->GetValue(), "blocky");
    EXPECT_EQ(dialog.answerText->get(), "blocky");
    EXPECT_TRUE(dialog.okButton->IsEnabled());
    // Six backspaces erase all of "blocky". An empty text counts as no answer, so OK is disabled
    // again.
    for (int i = 0; i < 6; ++i) sendKey(field, WXK_BACK);
    EXPECT_EQ(dialog.answerText->get(), "");
    EXPECT_FALSE(dialog.okButton->IsEnabled());
    for (char c : std::string("edges")) sendKey(field, c);
    click(dialog.okButton);
  });
  EXPECT_TRUE(dialog.buttonPressed);
  // Without variants, the index stays at -1 and the typed text is the answer.
  EXPECT_EQ(dialog.answerIndex->get(), -1);
  EXPECT_EQ(dialog.answerText->get(), "edges");
  EXPECT_EQ(dialog.answerTextNarrow(), "edges");
}

TEST_F(VotingDialogTest, CustomWatchAgainAfterAChoiceIsNoAnswer) {
  DlgVotingCustom dialog(parent, question(L"Better?", {L"Yes", L"No"}), &interrupter);
  runScripted(dialog, [&](wxDialog&) {
    click(dialog.variantButtons[1]);
    click(dialog.watchAgainButton);
  });
  EXPECT_TRUE(dialog.buttonPressed);
  EXPECT_TRUE(dialog.watchAgain);
}

// ---------------------------------------------------------------- closing through the interrupter

// A voting dialog of one kind, with what the close must leave unchanged.
struct DialogCase {
  // One kind of voting dialog for the close tests: make builds it around the given interrupter,
  // and pressed reads every flag that one of its buttons could set.
  const char* name;
  std::function<std::unique_ptr<wxDialog>(wxWindow*, TestInterrupter*)> make;
  std::function<bool(wxDialog&)> pressed;  // its buttonPressed
};

std::vector<DialogCase> dialogCases() {
  return {
      {"DSIS",
       [](wxWindow* p, TestInterrupter* i) { return std::make_unique<DlgVotingDSIS>(p, i); },
       [](wxDialog& d) { return static_cast<DlgVotingDSIS&>(d).buttonPressed; }},
      {"DSCQS",
       [](wxWindow* p, TestInterrupter* i) { return std::make_unique<DlgVotingDSCQS>(p, i, true); },
       [](wxDialog& d) {
         auto& v = static_cast<DlgVotingDSCQS&>(d);
         return v.buttonPressed || v.repeatA || v.repeatB;
       }},
      {"Custom",
       [](wxWindow* p, TestInterrupter* i) {
         return std::make_unique<DlgVotingCustom>(p, question(L"Q", {L"a", L"b"}), i);
       },
       [](wxDialog& d) {
         auto& v = static_cast<DlgVotingCustom&>(d);
         return v.buttonPressed || v.watchAgain;
       }},
  };
}

TEST_F(VotingDialogTest, ACloseAsksTheInterrupterAndContinuingKeepsTheDialog) {
  for (const DialogCase& c : dialogCases()) {
    SCOPED_TRACE(c.name);
    auto dialog = c.make(parent, &interrupter);
    // The one interrupter serves all three cases, so it is reset before each case. Otherwise the
    // counts of asked and forced would carry over from the previous case.
    interrupter = {};
    runScripted(*dialog, [&](wxDialog& shown) {
      interrupter.answer = false;  // "Continue test"
      // With the answer false, Close() is vetoed and returns false, and the dialog stays in its
      // loop.
      EXPECT_FALSE(shown.Close());
      vixo_test::settle();
      EXPECT_TRUE(shown.IsModal());
      ASSERT_EQ(interrupter.asked.size(), 1u);
      // The interrupter records the dialog it was asked about, here the one shown.
      EXPECT_EQ(interrupter.asked[0], &shown);
      interrupter.answer = true;  // stop the test
      // Accepting ends the loop, so two questions in all are recorded. No forced stop is recorded,
      // and no button flag is set.
      EXPECT_TRUE(shown.Close());
    });
    EXPECT_EQ(interrupter.asked.size(), 2u);
    EXPECT_EQ(interrupter.forced, 0);
    EXPECT_FALSE(c.pressed(*dialog));
  }
}

TEST_F(VotingDialogTest, ACloseThatCannotBeRefusedForcesTheStop) {
  for (const DialogCase& c : dialogCases()) {
    SCOPED_TRACE(c.name);
    auto dialog = c.make(parent, &interrupter);
    interrupter = {};
    // Close(true) gives a close event that cannot be vetoed, so the interrupter is not asked. The
    // stop is recorded once as forced.
    runScripted(*dialog, [&](wxDialog& shown) { shown.Close(true); });
    EXPECT_TRUE(interrupter.asked.empty());
    EXPECT_EQ(interrupter.forced, 1);
    EXPECT_FALSE(c.pressed(*dialog));
  }
}

// ---------------------------------------------------------------- displays

TEST(ListDisplays, TextsOfNamedAndUnnamedDisplays) {
  // displayText uses the name when there is one. With an empty name it gives "Display" and the
  // index plus one (index 1 gives "Display 2"). The size follows as width, the multiplication sign
  // and height; the rectangle's origin does not appear.
  EXPECT_EQ(displayText("DELL U2415", 0, wxRect(0, 0, 1920, 1200)),
            wxString::FromUTF8("DELL U2415 (1920\u00d71200)"));
  EXPECT_EQ(displayText("", 1, wxRect(1920, 0, 1280, 1024)),
            wxString::FromUTF8("Display 2 (1280\u00d71024)"));
}

TEST(ListDisplays, OneTextPerDisplayOfTheScreen) {
  const wxArrayString names = listDisplays();
  // listDisplays gives one text per wxDisplay index, in the same order.
  ASSERT_EQ(names.size(), wxDisplay::GetCount());
  for (unsigned i = 0; i < names.size(); ++i) {
    const wxDisplay display(i);
    const wxRect g = display.GetGeometry();
    // The size suffix is built with the same code point, 0xD7, that the expected texts above write
    // as a UTF-8 escape.
    const wxString size =
        wxString::Format(" (%d", g.width) + wxUniChar(0xD7) + wxString::Format("%d)", g.height);
    EXPECT_TRUE(names[i].EndsWith(size)) << names[i];
    // Only unnamed displays have a fixed full text; for named ones only the size suffix is
    // checked.
    if (display.GetName().empty()) {
      EXPECT_EQ(names[i], wxString::Format("Display %u", i + 1) + size);
    }
  }
}

}  // namespace
