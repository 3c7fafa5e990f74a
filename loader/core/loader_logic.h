#pragma once
// What the controller decides from plain values: the effect of a progress record on the labels
// and bars, the state a status record leaves, the text handed to the update component, the game's
// command line, the chosen login server and its entry in game_client_config.xml, and the texts of
// the controller's own messages. The Windows side (loader_logic_win.h) applies them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loader/core/loader_notify.h"
#include "loader/core/loader_settings.h"
#include "loader/core/server_entry.h"

// States of CLoaderLogic::m_nState (0 until the first status).
constexpr int32_t STATE_CONNECTING = 1;
constexpr int32_t STATE_CONNECTED = 2;
constexpr int32_t STATE_REPLY_DONE = 3;
constexpr int32_t STATE_CONNECT_FAILED = 4;
constexpr int32_t STATE_FAILED = 6;

// Codes of WM_LOADER_NOTIFY records.
constexpr int32_t NOTIFY_FILE_BEGIN = 2;
constexpr int32_t NOTIFY_PROGRESS = 3;
constexpr int32_t NOTIFY_FILE_DONE = 4;
constexpr int32_t NOTIFY_ALL_DONE = 6;
constexpr int32_t NOTIFY_UPDATE_COMPLETE = 10;
constexpr int32_t NOTIFY_STATUS_TEXT = 20;
constexpr int32_t NOTIFY_QUIT = 100;

// The record's text up to its terminator, and never beyond its 200 bytes.
std::string RecordText(const LoaderNotify& record);

// What a WM_LOADER_NOTIFY record does to the view, in the order: status label, current bar, total
// bar, total bar's text, then what follows.
struct NotifyView {
    enum class Then { Nothing, UpdateComplete, Quit };

    bool setStatus = false;
    std::string status;  // UTF-8
    bool setNowBar = false;
    int32_t nowBar = 0;
    bool setTotalBar = false;
    int32_t totalBar = 0;
    bool setTotalText = false;
    std::string totalText;  // UTF-8
    Then then = Then::Nothing;
};
// `totalShowsText`: the total bar's m_bShowText.
NotifyView DecideUpdateNotify(const LoaderNotify& record, const CLoaderSettings& texts,
                              bool totalShowsText);

// The state a handled status record leaves (WM_LOADER_CONNECTING ... WM_LOADER_STATUS), or 0
// when the record's code makes it change nothing (neither the label nor the state). A handled
// version reply stays: the link thread's records posted before the reply was sent may be handled
// after it, and the start button starts a pending update only from STATE_REPLY_DONE.
int32_t StateAfterStatus(int32_t current, uint32_t message, int32_t code);

// latest:current:server:user:password:port:extra, nothing escaped: what the update component is
// handed. It carries the patch password, so it goes to the component and nowhere else.
std::string BuildUpdateInfoText(const CLoaderSettings& settings);

// The game's name, one blank, the launcher's own arguments (the blank even when they are empty).
std::string BuildGameCommandLine(const std::string& gameProcessName, const std::string& gameArgs);

// The first server whose name, converted by `toAnsi`, equals the list box's selection exactly;
// null when none does.
const ServerEntry* FindChosenServer(const std::vector<ServerEntry>& servers,
                                    const std::string& selection,
                                    const std::function<std::string(const std::string&)>& toAnsi);

// game_client_config.xml at game start: loads it (default encoding); when `chosen` is given and
// the root's first child named LoginServer is an element, sets its Address and saves the file.
enum class GameConfigResult { LoadFailed, Unchanged, Written };
GameConfigResult WriteLoginServer(const std::string& path, const ServerEntry* chosen,
                                  std::string& errorDescription);

// The status label when the game executable is missing: "%s cannt find!".
std::string MissingGameText(const std::string& gameProcessName);
// The two refusals that send the player to the portal's web site (ANSI).
std::string TooOldClientMessage(const std::string& portalUrl);
std::string UpdaterMissingMessage(const std::string& portalUrl);
// A version reply refused for one of its texts; it names none of them.
std::string UnusableReplyMessage();
