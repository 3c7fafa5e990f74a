#pragma once
// Resource ids of Loader.exe.

// The game settings dialog.
#define IDD_GAMESET_DIALOG 104
#define IDC_GAMESET_EXIT 1001
#define IDC_SCREEN_SET 1009
#define IDC_WINDOW_MODE 1010
#define IDC_FULLSCREEN_MODE 1011
#define IDC_HDR 1012
#define IDC_RESOLUTION 1013
#define IDC_TEXTURE 1014
#define IDC_SCREEN_PIXEL 1048
#define IDC_SCREEN_QUALITY 1049
