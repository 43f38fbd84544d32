#pragma once

namespace kestrin {

// Identifiers of the templates, controls, strings and commands in res/; the values are those
// the templates carry. IDOK and IDCANCEL are the toolkit's own, in dialogkit/dialog.h.
// clang-format off
inline constexpr int IDD_ABOUT             = 100;
inline constexpr int IDS_ABOUT_ENTRY       = 101;
inline constexpr int IDD_MAIN              = 102;
inline constexpr int IDD_CHECKSUMS         = 132;
inline constexpr int IDR_MAINICON          = 133;
inline constexpr int IDD_PROGRESS          = 134;
inline constexpr int IDC_PASSWORD          = 1001;
inline constexpr int IDC_ENCODE            = 1002;
inline constexpr int IDC_DECODE            = 1003;
inline constexpr int IDC_FILE_NAMES        = 1004;
inline constexpr int IDC_BROWSE            = 1005;
inline constexpr int IDC_PASSWORD_AGAIN    = 1006;
inline constexpr int IDC_CHECKSUM          = 1007;
inline constexpr int IDC_CHECKSUM_LIST     = 1008;
inline constexpr int IDC_PROGRESS_BAR      = 1009;
inline constexpr int IDC_CHECKSUM_PROGRESS = 1010;
inline constexpr int IDC_STOP              = 1011;
inline constexpr int IDC_SAVE              = 1012;
inline constexpr int IDC_VERIFY            = 1013;
inline constexpr int IDC_CHECKSUM_STATUS   = 1014;
inline constexpr int IDM_ABOUT             = 0x0010;
// System commands of the window manager that reach OnSysCommand.
inline constexpr int SC_CLOSE              = 0xF060;
// clang-format on

}  // namespace kestrin
