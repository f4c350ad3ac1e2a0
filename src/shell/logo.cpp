// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/logo.h"

#include "ui/panels.h"
#include "ui/ui.h"

const int BrandVariant = KORVEX_BRAND_VARIANT;

namespace {

constexpr const char* kTitle = "KORVEX-2DEV-Rerer V4.8";
constexpr const char* kDialogFont = "NIDialogMetaFont";
constexpr int kPathBytes = 260;
// The logo sits at the right end of the brand strip, after the web line (pixels in MAINP).
constexpr int kLogoTop = 3;
constexpr int kLogoLeft = 1140;

// Supplier records. The firms are invented; the web addresses use the reserved
// .example domain and the telephone numbers a fictional range.
const BrandRecord kBrands[3] = {
    {{kTitle, 286, 2, 20, VAL_WHITE, VAL_TRANSPARENT},
     {"Vellgard Optical Sensors", 288, 38, 11, VAL_WHITE, VAL_TRANSPARENT},
     {"Phone: +00 555 0100 200", 560, 38, 11, 0xF2B705, VAL_TRANSPARENT},
     {"www.vellgard-optics.example", 800, 38, 11, 0xF2B705, VAL_TRANSPARENT},
     0x1D4E89,
     "logo_vellgard.png",
     kLogoTop,
     kLogoLeft},
    {{kTitle, 286, 2, 20, VAL_WHITE, VAL_TRANSPARENT},
     {"Orrin & Hale Measurement", 288, 38, 11, VAL_WHITE, VAL_TRANSPARENT},
     {"Tel. +00 555 0142 77", 560, 38, 11, 0xD8F0DC, VAL_TRANSPARENT},
     {"www.orrin-hale.example", 800, 38, 11, 0xD8F0DC, VAL_TRANSPARENT},
     0x2E6B3A,
     "logo_orrinhale.png",
     kLogoTop,
     kLogoLeft},
    {{kTitle, 286, 2, 20, 0xFFD166, VAL_TRANSPARENT},
     {"Kestrel Line Sensors", 288, 38, 11, VAL_WHITE, VAL_TRANSPARENT},
     {"Hotline +00 555 0199", 560, 38, 11, VAL_WHITE, VAL_TRANSPARENT},
     {"www.kestrel-line.example", 800, 38, 11, VAL_WHITE, VAL_TRANSPARENT},
     0x5A1E6E,
     "logo_kestrel.png",
     kLogoTop,
     kLogoLeft},
};

// Title only, black on white, no banner colour and no logo.
const BrandRecord kFallback = {{kTitle, 286, 20, 22, VAL_BLACK, VAL_WHITE},
                               {nullptr, 0, 0, 0, 0, 0},
                               {nullptr, 0, 0, 0, 0, 0},
                               {nullptr, 0, 0, 0, 0, 0},
                               -1,
                               nullptr,
                               0,
                               0};

void AddLine(const BrandLine& line) {
    if (line.text == nullptr) return;
    AddBrandText(line.text, line.left, line.top, line.pointSize, line.bgColor, line.textColor);
}

} // namespace

const BrandRecord* BrandRecordFor(int variant) {
    if (variant >= 1 && variant <= 3) return &kBrands[variant - 1];
    return &kFallback;
}

void AddBrandText(const char* text, int left, int top, int pointSize, int bgColor, int textColor) {
    int ctrl = NewCtrl(hMAINP, CTRL_TEXT_MSG, "", top, left);
    if (ctrl < 0) return;
    SetCtrlAttribute(hMAINP, ctrl, ATTR_TEXT_FONT, kDialogFont);
    SetCtrlAttribute(hMAINP, ctrl, ATTR_TEXT_BGCOLOR, bgColor);
    SetCtrlAttribute(hMAINP, ctrl, ATTR_TEXT_COLOR, textColor);
    SetCtrlAttribute(hMAINP, ctrl, ATTR_TEXT_POINT_SIZE, pointSize);
    SetCtrlVal(hMAINP, ctrl, text);
}

void ShowBrand(int /*unused*/) {
    ShowBrandRecord(BrandRecordFor(BrandVariant));
}

void ShowBrandRecord(const BrandRecord* brand) {
    AddLine(brand->title);
    AddLine(brand->firm);
    AddLine(brand->phone);
    AddLine(brand->web);
    if (brand->logoFile == nullptr) return; // the plain title: no banner colour, no logo

    SetCtrlAttribute(hMAINP, MAINP_BANNER, ATTR_FRAME_COLOR, brand->bannerColor);
    SetCtrlAttribute(hMAINP, MAINP_LOGO, ATTR_TOP, brand->logoTop);
    SetCtrlAttribute(hMAINP, MAINP_LOGO, ATTR_LEFT, brand->logoLeft);
    char dir[kPathBytes];
    char path[kPathBytes];
    GetProjectDir(dir, sizeof dir);
    JoinPath(path, sizeof path, dir, brand->logoFile);
    DisplayImageFile(hMAINP, MAINP_LOGO, path);
    SetCtrlAttribute(hMAINP, MAINP_LOGO, ATTR_VISIBLE, 1);
}
