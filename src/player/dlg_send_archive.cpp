#include "player/dlg_send_archive.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "avifile/avi_desktop.h"
#include "common/dialog_place.h"
#include "common/name_label.h"

DlgSendArchive::DlgSendArchive(wxWindow* parent, const std::wstring& email,
                               const std::wstring& archivePath)
    : DlgSendArchiveStub(parent, wxID_ANY, "Please, send results") {
  vixo::setNameLabel(addressLink, email);
  addressLink->SetURL(L"mailto:" + email);
  archivePathText->SetValue(archivePath);
  // The results of the clipboard and the file manager are not reported: nothing to do about them.
  copyAddressButton->Bind(wxEVT_BUTTON,
                          [email](wxCommandEvent&) { (void)setClipboardText(email); });
  copyPathButton->Bind(wxEVT_BUTTON,
                       [archivePath](wxCommandEvent&) { (void)setClipboardText(archivePath); });
  openInExplorerButton->Bind(wxEVT_BUTTON,
                             [archivePath](wxCommandEvent&) { showInExplorer(archivePath); });
  okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(0); });
  // Enter presses the default button, "Open in explorer", as the dialog opens.
  vixo::focusWhenShown(this, [this] { return openInExplorerButton; });
  Layout();
  Fit();
}
