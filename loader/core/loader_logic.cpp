/*
 * Turns plain values into decisions, texts and one file edit, without touching a window. A
 * progress record becomes a NotifyView, whose flags say which parts the caller is to change; a
 * status record becomes the next state number. The other functions compose strings for the update
 * component, the game and the message boxes, find the selected server and write its address into
 * the game's XML file. Nothing is kept between calls, so the current state comes in as an
 * argument.
 */
#include "loader/core/loader_logic.h"

#include <tinyxml.h>

#include <cstring>

namespace {

std::string Join(std::initializer_list<std::string> parts, const char* glue) {
    std::string out;
    bool first = true;
    for (const std::string& part : parts) {
        if (!first) out += glue;
        out += part;
        first = false;
    }
    return out;
}

}  // namespace

std::string RecordText(const LoaderNotify& record) {
    // The search stops at the end of the field, so a text that fills it without a terminator is
    // taken whole.
    const void* end = std::memchr(record.text, '\0', sizeof(record.text));
    const size_t n = end ? size_t(static_cast<const char*>(end) - record.text)
                         : sizeof(record.text);
    return std::string(record.text, n);
}

NotifyView DecideUpdateNotify(const LoaderNotify& record, const CLoaderSettings& texts,
                              bool totalShowsText) {
    // All flags start false, so a record with an unknown code yields a view that changes nothing.
    NotifyView view;
    const std::string text = RecordText(record);
    const auto bars = [&] {
        view.setNowBar = true;
        view.nowBar = record.fileProgress;
        view.setTotalBar = true;
        view.totalBar = record.totalProgress;
    };
    const auto totalText = [&] {
        if (!totalShowsText) return;
        view.setTotalText = true;
        view.totalText = texts.m_strDownLoadAllProgress + ":" + std::to_string(record.totalProgress);
    };
    switch (record.code) {
        case NOTIFY_FILE_BEGIN:
            // Only the current file's bar returns to 0; the total bar keeps its position from one
            // file to the next.
            view.setNowBar = true;
            view.nowBar = 0;
            view.setStatus = true;
            view.status = texts.m_strDownLoadBegin + ":" + text;
            break;
        case NOTIFY_PROGRESS:
            view.setStatus = true;
            view.status = texts.m_strDownLoadFile + ":" + text + "," + texts.m_strDownLoadProgress +
                          ":" + std::to_string(record.fileProgress);
            bars();
            totalText();
            break;
        case NOTIFY_FILE_DONE:
            view.setStatus = true;
            view.status = texts.m_strDownLoadFinnish + "!";
            bars();
            break;
        case NOTIFY_ALL_DONE:
            view.setStatus = true;
            view.status = texts.m_strDownLoadAllFinnish + "!";
            bars();
            totalText();
            break;
        case NOTIFY_UPDATE_COMPLETE:
            view.setStatus = true;
            view.status = text;
            // Only recorded here, so that the caller can show the text first and then act on the
            // completion.
            view.then = NotifyView::Then::UpdateComplete;
            break;
        case NOTIFY_STATUS_TEXT:
            view.setStatus = true;
            view.status = text;
            break;
        case NOTIFY_QUIT:
            view.then = NotifyView::Then::Quit;
            break;
        default:
            break;
    }
    return view;
}

int32_t StateAfterStatus(int32_t current, uint32_t message, int32_t code) {
    int32_t state = 0;
    switch (message) {
        case WM_LOADER_CONNECTING: state = code == 1 ? STATE_CONNECTING : 0; break;
        case WM_LOADER_CONNECT_FAILED: state = code == 1 ? STATE_CONNECT_FAILED : 0; break;
        case WM_LOADER_CONNECTED: state = code == 1 ? STATE_CONNECTED : 0; break;
        case WM_LOADER_STATUS: state = code >= 1 && code <= 3 ? STATE_CONNECTING : 0; break;
        default: break;
    }
    // With current STATE_REPLY_DONE, a valid WM_LOADER_CONNECTED record gives STATE_REPLY_DONE
    // instead of STATE_CONNECTED. That is still not 0, so the caller shows the record's text while
    // the state stays.
    return state != 0 && current == STATE_REPLY_DONE ? current : state;
}

std::string BuildUpdateInfoText(const CLoaderSettings& s) {
    // An empty field still leaves its colon, as in "a::b", so each field keeps its position.
    return Join({s.m_strLatestVersion, s.m_strFileVersion, s.m_strPatchServer, s.m_strPatchUser,
                 s.m_strPatchPassword, std::to_string(s.m_nPatchPort), s.m_strPatchExtra},
                ":");
}

std::string BuildGameCommandLine(const std::string& gameProcessName, const std::string& gameArgs) {
    return gameProcessName + " " + gameArgs;
}

const ServerEntry* FindChosenServer(const std::vector<ServerEntry>& servers,
                                    const std::string& selection,
                                    const std::function<std::string(const std::string&)>& toAnsi) {
    // The result points into the vector and is valid only until the vector changes.
    for (const ServerEntry& entry : servers)
        if (toAnsi(entry.name) == selection) return &entry;
    return nullptr;
}

GameConfigResult WriteLoginServer(const std::string& path, const ServerEntry* chosen,
                                  std::string& errorDescription) {
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str())) {
        errorDescription = document.ErrorDesc() ? document.ErrorDesc() : "";
        return GameConfigResult::LoadFailed;
    }
    // Looked at only after loading, so an unreadable file is reported even when no server is
    // selected.
    if (!chosen) return GameConfigResult::Unchanged;
    TiXmlElement* root = document.RootElement();
    TiXmlNode* node = root ? root->FirstChild("LoginServer") : nullptr;
    // FirstChild matches any kind of node by its value, a comment as well; ToElement gives null
    // for those that are no element.
    TiXmlElement* loginServer = node ? node->ToElement() : nullptr;
    if (!loginServer) return GameConfigResult::Unchanged;
    loginServer->SetAttribute("Address", chosen->address.c_str());
    // Without a name, SaveFile writes to the path the document was loaded from.
    document.SaveFile();
    return GameConfigResult::Written;
}

std::string MissingGameText(const std::string& gameProcessName) {
    return gameProcessName + " cannt find!";
}

std::string TooOldClientMessage(const std::string& portalUrl) {
    return "Your client version is too old and can no longer be updated. Please delete this "
           "client and install the latest client from " +
           portalUrl;
}

std::string UpdaterMissingMessage(const std::string& portalUrl) {
    return "The update program is in error: its file cannot be found. Please get the latest "
           "update package from " +
           portalUrl;
}

std::string UnusableReplyMessage() {
    return "The server's reply could not be used. Please try again later.";
}
