#pragma once
// The skin description read from InterfaceConfig.xml. The file is read strictly by position: the
// n-th element and the n-th attribute carry a fixed meaning; names are never looked at.

#include <cstdint>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Attribute conversions.
bool TextToBool(std::string text);       // "true", "TRUE" or "1", byte for byte
int32_t TextToInt(std::string text);     // decimal number from a stream; 0 when none or too large
uint32_t TextToUInt(std::string text);   // the same, unsigned; a negative number wraps around
// A colour part above 255 becomes 255.
uint32_t ClampColourPart(uint32_t part);

// Every entry: its common element (two free texts, shown flag, position, size).
class CCtrlBaseInfo {
public:
    virtual ~CCtrlBaseInfo() = default;
    // Fills the entry from its common element (may be null) and, for the derived classes, the
    // element after it (the kind element). False at the first missing element or attribute.
    virtual bool Read(const TiXmlElement* element);

    std::string m_strText1;
    std::string m_strText2;
    bool m_bShown = false;
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;

protected:
    bool ReadCommon(const TiXmlElement* element);
};

class CZColorStaticInfo : public CCtrlBaseInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetFontFace() const { return m_strFontFace; }

    uint32_t m_nRed = 0;
    uint32_t m_nGreen = 0;
    uint32_t m_nBlue = 0;
    bool m_bBold = false;
    std::string m_strFontFace;
    uint32_t m_nFontSize = 0;
};

class CZProgressInfo : public CZColorStaticInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetBarImage() const { return m_strBarImage; }

    std::string m_strBarImage;
    bool m_bDefaultStyle = false;
};

class CZButtonInfo : public CCtrlBaseInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetNormalImage() const { return m_strNormalImage; }
    std::string GetHoverImage() const { return m_strHoverImage; }
    std::string GetPressedImage() const { return m_strPressedImage; }

    std::string m_strNormalImage;
    std::string m_strHoverImage;
    std::string m_strPressedImage;
};

class CZWebLinkButtonInfo : public CZButtonInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetURL() const { return m_strURL; }

    std::string m_strURL;
};

class CZStartButtonInfo : public CCtrlBaseInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetReadyNormalImage() const { return m_strReadyNormalImage; }
    std::string GetReadyHoverImage() const { return m_strReadyHoverImage; }
    std::string GetReadyPressedImage() const { return m_strReadyPressedImage; }
    std::string GetNotReadyNormalImage() const { return m_strNotReadyNormalImage; }
    std::string GetNotReadyHoverImage() const { return m_strNotReadyHoverImage; }
    std::string GetNotReadyPressedImage() const { return m_strNotReadyPressedImage; }
    std::string GetBusyImage() const { return m_strBusyImage; }

    std::string m_strReadyNormalImage;
    std::string m_strReadyHoverImage;
    std::string m_strReadyPressedImage;
    std::string m_strNotReadyNormalImage;
    std::string m_strNotReadyHoverImage;
    std::string m_strNotReadyPressedImage;
    std::string m_strBusyImage;
};

class CExplorerInfo : public CCtrlBaseInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetURL() const { return m_strURL; }

    std::string m_strURL;
};

// The server list: the label's six style fields, read the same way.
class CZListBoxInfo : public CCtrlBaseInfo {
public:
    bool Read(const TiXmlElement* element) override;
    std::string GetFontFace() const { return m_strFontFace; }

    uint32_t m_nRed = 0;
    uint32_t m_nGreen = 0;
    uint32_t m_nBlue = 0;
    bool m_bBold = false;
    std::string m_strFontFace;
    uint32_t m_nFontSize = 0;
};

class CInterfaceConfig {
public:
    CInterfaceConfig() = default;
    CInterfaceConfig(const CInterfaceConfig&) = default;
    CInterfaceConfig& operator=(const CInterfaceConfig&) = default;
    virtual ~CInterfaceConfig() = default;

    // Reads folder + fileName (joined as they are), then puts the distribution identifier of
    // folder + "DistributeID.dat" into the registration address. Sets and returns m_bLoaded.
    bool Load(std::string fileName, std::string folder);
    // True when the identifier was inserted after the first "utm_medium=".
    bool ApplyDistributeID(std::string folder);

    std::string GetSkinFolder() const { return m_strSkinFolder; }
    std::string GetBackgroundImage() const { return m_strBackgroundImage; }
    std::string GetMaskImage() const { return m_strMaskImage; }

    bool m_bLoaded = false;
    std::string m_strSkinFolder;
    std::string m_strBackgroundImage;
    std::string m_strMaskImage;
    bool m_bUpdateWithoutClick = false;

    CZColorStaticInfo m_infoProgressInfo;
    CZColorStaticInfo m_infoNowVersion;
    CZColorStaticInfo m_infoNewVersion;
    CZProgressInfo m_infoNowProgress;
    CZProgressInfo m_infoTotalProgress;
    CZStartButtonInfo m_infoStartGame;
    CZButtonInfo m_infoGameConfig;
    CZButtonInfo m_infoMinimize;
    CZButtonInfo m_infoColse;
    CZButtonInfo m_infoQuitGame;
    CZWebLinkButtonInfo m_infoHomepage;
    CZWebLinkButtonInfo m_infoGameFeature;
    CZWebLinkButtonInfo m_infoGameScreenshot;
    CZWebLinkButtonInfo m_infoOriginalPainting;
    CZWebLinkButtonInfo m_infoDownloadCenter;
    CZWebLinkButtonInfo m_infoMovie;
    CZWebLinkButtonInfo m_infoFAQ;
    CZWebLinkButtonInfo m_infoGameBBS;
    CZWebLinkButtonInfo m_infoRankingList;
    CZWebLinkButtonInfo m_infoPathDownload;
    CZWebLinkButtonInfo m_infoRegisterAccount;
    CZWebLinkButtonInfo m_infoPlayerManual;
    CZWebLinkButtonInfo m_infoPointPay;
    CZWebLinkButtonInfo m_infoReserved_1;
    CZWebLinkButtonInfo m_infoReserved_2;
    CZWebLinkButtonInfo m_infoReserved_3;
    CExplorerInfo m_infoBrowser1028;
    CExplorerInfo m_infoBrowser1029;
    CExplorerInfo m_infoBrowser1030;
    CZListBoxInfo m_infoServerList;
};

// The part of Load after the file is parsed: header and the 30 entries of a document, by position.
bool ReadInterfaceDocument(CInterfaceConfig& config, const TiXmlDocument& doc);
