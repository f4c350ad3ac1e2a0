// SPDX-License-Identifier: GPL-3.0-or-later
// The brand area at the top of the main window: title, supplier lines, banner and logo.
#pragma once

// The brand record this build shows (1 to 3); anything else gives the plain title.
#ifndef KORVEX_BRAND_VARIANT
#define KORVEX_BRAND_VARIANT 1
#endif
extern const int BrandVariant;

struct BrandLine {
    const char* text;
    int left, top; // pixels in MAINP
    int pointSize;
    int textColor;
    int bgColor;
};

struct BrandRecord {
    BrandLine title, firm, phone, web;
    int bannerColor;
    const char* logoFile; // bitmap beside the program
    int logoTop, logoLeft;
};

// The record for a variant, or the fallback record (title only) for any other value.
const BrandRecord* BrandRecordFor(int variant);

// Puts the chosen record on MAINP once at start-up; the argument is not used.
void ShowBrand(int unused);

// Puts one record on MAINP: its lines, and for a supplier record the banner colour and the logo.
void ShowBrandRecord(const BrandRecord* brand);

// Creates one text message on MAINP at (top, left) in the dialog font.
void AddBrandText(const char* text, int left, int top, int pointSize, int bgColor, int textColor);
