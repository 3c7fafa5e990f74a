#pragma once
// Resource ids of tovrin.exe.

#define IDD_TOVRIN1_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PROGRESS 1001
