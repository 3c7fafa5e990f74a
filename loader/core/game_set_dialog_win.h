#pragma once
// The game settings dialog: window or full-screen mode, resolution and texture quality, read from
// and written to the game's CorvaneQuorlin.ini (section RenderDevice) in the launcher's folder.

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

#include "loader/core/game_set_rules.h"
#include "win/window_win.h"

// The modes EnumDisplaySettingsA reports for the current display.
class SystemDisplayModes : public DisplayModeSource {
public:
    bool Mode(std::uint32_t number, std::uint32_t& width, std::uint32_t& height) const override;
};

class CGameSetDialog : public win::Dialog {
public:
    explicit CGameSetDialog(HWND parent = nullptr);
    ~CGameSetDialog() override;

    // Runs the dialog from template 104 of the program's resources; IDOK or IDCANCEL.
    INT_PTR DoModal();

    std::string m_strResolution;  // "width*height", combo box 1013
    std::string m_strTexture;     // texture text, combo box 1014
    BOOL m_bHDR;                  // hidden check box 1012; read, never written back
    HWND m_cbResolution;
    HWND m_cbTexture;
    int m_nMode;  // radio group 1010/1011: 0 window mode, 1 full-screen mode

protected:
    // The modes from another source and the files in another folder (tests).
    CGameSetDialog(HWND parent, const DisplayModeSource& modes, std::string folder);

    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // Moves the fields into the controls (save false) or the controls into the fields (true).
    void DoDataExchange(bool save);
    void UpdateData(bool save) { DoDataExchange(save); }

    std::set<std::uint64_t> ListDisplayModes() const;
    void InitControls();

    // OK and Enter: writes the settings, then ends the dialog.
    void OnSave();
    // Button 1001: ends the dialog as OK does, without writing.
    void OnExit() { OnOK(); }
    // The close box: ends the dialog with IDCANCEL, without writing.
    void OnClose() { End(IDCANCEL); }
    // Esc: the dialog stays open.
    void OnCancel() {}
    void OnOK();

    // The folder of CorvaneQuorlin.ini: the launcher's own unless another was given.
    std::string Folder() const;

private:
    HWND m_parent;
    SystemDisplayModes m_systemModes;
    const DisplayModeSource* m_modes;
    std::string m_folder;
};
