// SPDX-License-Identifier: GPL-3.0-or-later
// Files: handles, lines with CR LF ends, and numeric arrays as text files.
#include "ui/ui_base.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef DeleteFile // the program's own, not the system's macro
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

constexpr int kMaxFiles = 32;
constexpr int kMaxTokenChars = 64;     // longest number text FileToArray accepts
constexpr int kMaxFieldWidth = 64;     // widest field ArrayToFile writes
constexpr int kMaxDoubleDigits = 17;   // enough for any double to read back unchanged
static const char kLineEnd[] = "\r\n"; // the program's files end lines with CR LF everywhere

struct FileRec {
    FILE* f;
    int type;
};
static FileRec gFile[kMaxFiles];

// The path as the file system reads it: UTF-8 on every system (char8_t marks it so).
static std::filesystem::path FsPath(const char* path) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(path));
}

FILE* OpenUtf8File(const char* path, const char* mode) {
#ifdef _WIN32
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(FsPath(path).c_str(), wmode.c_str());
#else
    return std::fopen(path, mode);
#endif
}

static FILE* Fopen(const char* path, const char* mode) {
    return OpenUtf8File(path, mode);
}

// A file the program appends to (an event log, a record file) may lie in a folder
// others can write: a link planted there is never followed, and nothing but a
// plain file is written. Creating it is allowed. readToo: "a+b", else "ab".
static FILE* FopenAppend(const char* path, bool readToo) {
#ifdef _WIN32
    const std::wstring name = QString::fromUtf8(path).toStdWString();
    const DWORD access = FILE_APPEND_DATA | (readToo ? GENERIC_READ : 0);
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
    HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(h);
        return nullptr;
    }
    const int fd =
        _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY | (readToo ? 0 : _O_WRONLY));
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, readToo ? "a+b" : "ab");
    if (f == nullptr) {
        _close(fd);
    }
    return f;
#else
    // O_NONBLOCK: a pipe planted there would hold the open up until a reader came.
    const int fd = ::open(path,
                          (readToo ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC |
                              O_NOCTTY | O_NONBLOCK,
                          0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd); // a device, a pipe or a folder: not the program's file
        return nullptr;
    }
    FILE* f = ::fdopen(fd, readToo ? "a+b" : "ab");
    if (f == nullptr) {
        ::close(fd);
    }
    return f;
#endif
}

int RefusedForAppend(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    std::error_code error;
    const std::filesystem::file_status st =
        std::filesystem::symlink_status(std::filesystem::u8path(path), error);
    if (error || st.type() == std::filesystem::file_type::not_found) {
        return 0;
    }
    return st.type() != std::filesystem::file_type::regular ? 1 : 0;
}

static bool Exists(const char* path) {
    return QFileInfo::exists(QString::fromUtf8(path));
}

int OpenFile(const char* path, int mode, int action, int type) {
    if (path == nullptr || path[0] == '\0') {
        return -1;
    }
    int slot = -1;
    for (int i = 0; i < kMaxFiles; i++) {
        if (gFile[i].f == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return -1;
    }
    // Always binary at the C level: line ends are written and read here.
    const char* m = nullptr;
    bool as_is_new = action == VAL_OPEN_AS_IS && !Exists(path);
    switch (mode) {
    case VAL_READ_ONLY:
        m = "rb";
        break;
    case VAL_WRITE_ONLY:
        m = action == VAL_APPEND ? "ab" : (action == VAL_TRUNCATE || as_is_new) ? "wb" : "r+b";
        break;
    case VAL_READ_WRITE:
        m = action == VAL_APPEND ? "a+b" : (action == VAL_TRUNCATE || as_is_new) ? "w+b" : "r+b";
        break;
    default:
        return -1;
    }
    FILE* f = action == VAL_APPEND && mode != VAL_READ_ONLY ? FopenAppend(path, mode == VAL_READ_WRITE)
                                                            : Fopen(path, m);
    if (f == nullptr) {
        return -1;
    }
    gFile[slot].f = f;
    gFile[slot].type = type;
    return slot;
}

static FILE* FileOf(int handle) {
    if (handle < 0 || handle >= kMaxFiles) {
        return nullptr;
    }
    return gFile[handle].f;
}

int ReadLine(int handle, char* buf, int maxChars) {
    FILE* f = FileOf(handle);
    if (f == nullptr || buf == nullptr || maxChars < 0) {
        return -2;
    }
    int n = 0;
    int got = 0; // anything read, line end included
    for (;;) {
        int ch = std::getc(f);
        if (ch == EOF) {
            if (std::ferror(f)) {
                buf[n] = '\0';
                return -2;
            }
            break;
        }
        got = 1;
        if (ch == '\n') {
            break;
        }
        if (ch == '\r') {
            int next = std::getc(f);
            if (next != '\n' && next != EOF) {
                std::ungetc(next, f);
            }
            break;
        }
        if (n < maxChars) {
            buf[n++] = static_cast<char>(ch); // the rest of a longer line is skipped
        }
    }
    buf[n] = '\0';
    return got ? n : -1;
}

int WriteLine(int handle, const char* buf, int count) {
    FILE* f = FileOf(handle);
    if (f == nullptr || buf == nullptr) {
        return -1;
    }
    size_t n = count < 0 ? std::strlen(buf) : static_cast<size_t>(count);
    if (std::fwrite(buf, 1, n, f) != n) {
        return -1;
    }
    const char* end = gFile[handle].type == VAL_BINARY ? "\n" : kLineEnd;
    if (std::fputs(end, f) == EOF) {
        return -1;
    }
    return static_cast<int>(n);
}

int WriteFile(int handle, const char* buf, int count) {
    FILE* f = FileOf(handle);
    if (f == nullptr || buf == nullptr || count < 0) {
        return -1;
    }
    size_t n = std::fwrite(buf, 1, static_cast<size_t>(count), f);
    return n == static_cast<size_t>(count) ? count : -1;
}

int ReadFile(int handle, char* buf, int count) {
    FILE* f = FileOf(handle);
    if (f == nullptr || buf == nullptr || count < 0) {
        return -1;
    }
    const size_t n = std::fread(buf, 1, static_cast<size_t>(count), f);
    return std::ferror(f) ? -1 : static_cast<int>(n);
}

int CloseFile(int handle) {
    FILE* f = FileOf(handle);
    if (f == nullptr) {
        return -1;
    }
    int rc = std::fclose(f);
    gFile[handle].f = nullptr;
    return rc == 0 ? 0 : -1;
}

int DeleteFile(const char* path) {
    if (path == nullptr) {
        return UIE_FILE_NOT_FOUND;
    }
    std::error_code error;
    return std::filesystem::remove(FsPath(path), error) && !error ? 0 : UIE_FILE_NOT_FOUND;
}

int SetFileLength(const char* path, long size) {
    if (path == nullptr || size < 0) {
        return -1;
    }
    std::error_code error;
    std::filesystem::resize_file(FsPath(path), static_cast<std::uintmax_t>(size), error);
    return error ? -1 : 0;
}

int GetFileInfo(const char* path, long* size) {
    const QFileInfo info = path != nullptr ? QFileInfo(QString::fromUtf8(path)) : QFileInfo();
    if (path == nullptr || !info.isFile()) {
        if (size != nullptr) {
            *size = 0;
        }
        return 0;
    }
    if (size != nullptr) {
        *size = static_cast<long>(info.size());
    }
    return 1;
}

int WriteWholeFile(const char* path, const void* bytes, long count) {
    if (path == nullptr || path[0] == '\0' || (bytes == nullptr && count > 0) || count < 0) {
        return -1;
    }
    const QString name = QString::fromUtf8(path);
    const QFileInfo info(name);
    if (info.exists() && !info.isFile()) {
        // A device (/dev/null, a terminal) has no content to keep and must never be
        // renamed over: it is written as it is. A folder is no file to write.
        if (info.isDir()) {
            return -1;
        }
        FILE* f = Fopen(path, "wb");
        if (f == nullptr) {
            return -1;
        }
        const bool written =
            count == 0 || std::fwrite(bytes, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
        return std::fclose(f) == 0 && written ? 0 : -1;
    }
    // QSaveFile writes beside the file, syncs it to the disk and renames it on
    // commit; without a commit (a failed write) the temporary file goes away.
    // Unbuffered and flushed here: Qt 6.4 commits a file whose buffered bytes
    // failed to go out in commit's own flush (a full disk left it empty).
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return -1;
    }
    if ((count > 0 && file.write(static_cast<const char*>(bytes), count) != count) || !file.flush()) {
        file.cancelWriting();
        return -1;
    }
    return file.commit() ? 0 : -1;
}

// ---------------------------------------------------------------------------
static int ElementSize(int dataType) {
    switch (dataType) {
    case VAL_DOUBLE:
        return 8;
    case VAL_UNSIGNED_SHORT_INTEGER:
    case VAL_SHORT_INTEGER:
        return 2;
    case VAL_INTEGER:
        return 4;
    default:
        return 0;
    }
}

static double ElementAt(const void* array, int dataType, int i) {
    switch (dataType) {
    case VAL_DOUBLE:
        return static_cast<const double*>(array)[i];
    case VAL_UNSIGNED_SHORT_INTEGER:
        return static_cast<const uint16_t*>(array)[i];
    case VAL_SHORT_INTEGER:
        return static_cast<const int16_t*>(array)[i];
    default:
        return static_cast<const int32_t*>(array)[i];
    }
}

// A plain decimal number with one decimal or more, never an exponent, so that
// any editor or spreadsheet reads it: the fewest decimals that read back as
// the same double; if that is wider than the field, as many decimals as the
// field holds (one at least).
static void FormatDouble(char* out, size_t size, double v, int width) {
    for (int dec = 1; dec <= kMaxDoubleDigits; dec++) {
        std::snprintf(out, size, "%.*f", dec, v);
        if (std::strtod(out, nullptr) == v) {
            break;
        }
    }
    if (static_cast<int>(std::strlen(out)) <= width) {
        return;
    }
    char fixed[kMaxFieldWidth + 32];
    for (int dec = kMaxDoubleDigits; dec >= 1; dec--) {
        std::snprintf(fixed, sizeof fixed, "%.*f", dec, v);
        if (static_cast<int>(std::strlen(fixed)) <= width || dec == 1) {
            CopyText(out, size, fixed); // too big for the field: one decimal, wider
            return;
        }
    }
}

static void FormatElement(char* out, size_t size, const void* array, int dataType, int i, int width) {
    if (dataType == VAL_DOUBLE) {
        FormatDouble(out, size, ElementAt(array, dataType, i), width);
    } else {
        std::snprintf(out, size, "%.0f", ElementAt(array, dataType, i));
    }
}

// Index in the array of element e of group g.
static int IndexOf(int g, int e, int perGroup, int numGroups, int grouping) {
    return grouping == VAL_DATA_MULTIPLEXED ? e * numGroups + g : g * perGroup + e;
}

int ArrayToFile(const char* path, const void* array, int dataType, int numElements, int numGroups,
                int grouping, int layout, int widthKind, int fieldWidth, int fileType, int action) {
    int es = ElementSize(dataType);
    if (path == nullptr || array == nullptr || es == 0 || numElements < 0 || numGroups < 1 ||
        numElements % numGroups != 0 || fieldWidth < 0 || fieldWidth > kMaxFieldWidth) {
        return UIE_BAD_INDEX;
    }
    // The whole text first: a file that is replaced only ever holds all of it.
    std::string text;
    if (fileType == VAL_BINARY) {
        text.assign(static_cast<const char*>(array),
                    static_cast<size_t>(numElements) * static_cast<size_t>(es));
    } else {
        int perGroup = numElements / numGroups;
        int lines = layout == VAL_GROUPS_AS_ROWS ? numGroups : perGroup;
        int perLine = layout == VAL_GROUPS_AS_ROWS ? perGroup : numGroups;
        char num[kMaxFieldWidth + 64];
        char field[2 * kMaxFieldWidth + 64];
        for (int l = 0; l < lines; l++) {
            for (int k = 0; k < perLine; k++) {
                int g = layout == VAL_GROUPS_AS_ROWS ? l : k;
                int e = layout == VAL_GROUPS_AS_ROWS ? k : l;
                FormatElement(num, sizeof num, array, dataType, IndexOf(g, e, perGroup, numGroups, grouping),
                              fieldWidth);
                const char* sep = k == 0 ? "" : (widthKind == VAL_SEP_BY_TAB ? "\t" : " ");
                int w = widthKind == VAL_CONST_WIDTH ? fieldWidth : 0;
                std::snprintf(field, sizeof field, "%s%*s", sep, w, num);
                text += field;
            }
            text += kLineEnd;
        }
    }
    if (action != VAL_APPEND) {
        return WriteWholeFile(path, text.data(), static_cast<long>(text.size())) == 0 ? 0 : UIE_BAD_FILE;
    }
    FILE* f = FopenAppend(path, false);
    if (f == nullptr) {
        return UIE_FILE_NOT_FOUND;
    }
    int ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0) {
        ok = 0;
    }
    return ok ? 0 : UIE_BAD_FILE;
}

// Reads the next token separated by white space or commas; 0 at the end,
// -1 when it is longer than any number.
static int NextToken(FILE* f, char* tok) {
    int ch;
    do {
        ch = std::getc(f);
    } while (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ',' || ch == '\f' || ch == '\v');
    if (ch == EOF) {
        return 0;
    }
    int n = 0;
    while (ch != EOF && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != ',' && ch != '\f' &&
           ch != '\v') {
        if (n >= kMaxTokenChars) {
            return -1;
        }
        tok[n++] = static_cast<char>(ch);
        ch = std::getc(f);
    }
    tok[n] = '\0';
    return n;
}

static bool Fits(double v, int dataType) {
    if (dataType == VAL_DOUBLE) {
        return std::isfinite(v);
    }
    if (v != std::trunc(v)) {
        return false; // a whole-number element cannot hold a fraction
    }
    switch (dataType) {
    case VAL_UNSIGNED_SHORT_INTEGER:
        return v >= 0.0 && v <= 65535.0;
    case VAL_SHORT_INTEGER:
        return v >= -32768.0 && v <= 32767.0;
    default:
        return v >= -2147483648.0 && v <= 2147483647.0;
    }
}

static void StoreElement(void* array, int dataType, int i, double v) {
    switch (dataType) {
    case VAL_DOUBLE:
        static_cast<double*>(array)[i] = v;
        break;
    case VAL_UNSIGNED_SHORT_INTEGER:
        static_cast<uint16_t*>(array)[i] = static_cast<uint16_t>(v);
        break;
    case VAL_SHORT_INTEGER:
        static_cast<int16_t*>(array)[i] = static_cast<int16_t>(v);
        break;
    default:
        static_cast<int32_t*>(array)[i] = static_cast<int32_t>(v);
        break;
    }
}

int FileToArray(const char* path, void* array, int dataType, int numElements, int numGroups, int grouping,
                int layout, int fileType) {
    int es = ElementSize(dataType);
    if (path == nullptr || array == nullptr || es == 0 || numElements < 0 || numGroups < 1 ||
        numElements % numGroups != 0) {
        return UIE_BAD_INDEX;
    }
    FILE* f = Fopen(path, "rb");
    if (f == nullptr) {
        return UIE_FILE_NOT_FOUND;
    }
    if (fileType == VAL_BINARY) {
        std::vector<unsigned char> tmp(static_cast<size_t>(numElements) * static_cast<size_t>(es));
        size_t n = std::fread(tmp.data(), static_cast<size_t>(es), static_cast<size_t>(numElements), f);
        std::fclose(f);
        std::memcpy(array, tmp.data(), n * static_cast<size_t>(es));
        return static_cast<int>(n);
    }
    // Everything is checked before anything is stored.
    std::vector<double> vals;
    vals.reserve(static_cast<size_t>(numElements));
    char tok[kMaxTokenChars + 1];
    int rc = 0;
    while (static_cast<int>(vals.size()) < numElements) {
        int n = NextToken(f, tok);
        if (n == 0) {
            break;
        }
        char* end = nullptr;
        errno = 0;
        double v = n > 0 ? std::strtod(tok, &end) : 0.0;
        if (n < 0 || end == tok || *end != '\0' || errno == ERANGE) {
            rc = UIE_BAD_FILE; // not a number
            break;
        }
        if (!Fits(v, dataType)) {
            rc = UIE_BAD_FILE;
            break;
        }
        vals.push_back(v);
    }
    std::fclose(f);
    if (rc < 0) {
        return rc;
    }
    int count = static_cast<int>(vals.size());
    int perGroup = numElements / numGroups;
    for (int i = 0; i < count; i++) {
        // the file holds the values in its lines' order
        int g = layout == VAL_GROUPS_AS_ROWS ? i / perGroup : i % numGroups;
        int e = layout == VAL_GROUPS_AS_ROWS ? i % perGroup : i / numGroups;
        StoreElement(array, dataType, IndexOf(g, e, perGroup, numGroups, grouping),
                     vals[static_cast<size_t>(i)]);
    }
    return count;
}
