// Stand-ins for the file operations of the platform layer and the link settings
// until those land; removed then.
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "link/com232.h"
#include "ui/ui.h"

uint16_t LinkKind;
uint16_t ComPort;
uint16_t BaudCode;
char ServerName[256];
int32_t TcpPort;

namespace {
// A handle is an index into this table and a null entry is free. Handle 0 is valid, so failure is
// -1.
FILE* files[64];
}

int OpenFile(const char* path, int mode, int action, int) {
    const char* m = mode == VAL_READ_ONLY ? "rb" : (action == VAL_APPEND ? "ab" : "wb");
    FILE* f = std::fopen(path, m);
    if (!f) return -1;
    for (int i = 0; i < 64; ++i)
        if (!files[i]) {
            files[i] = f;
            return i;
        }
    std::fclose(f);
    return -1;
}

// Consumes the whole line even when it keeps only maxChars of it, so the next call starts on the
// next line. The buffer needs maxChars + 1 bytes. An empty line returns 0; -1 means the end came
// before any byte.
int ReadLine(int handle, char* buf, int maxChars) {
    FILE* f = files[handle];
    int n = 0, c = 0;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < maxChars) buf[n++] = static_cast<char>(c);
    }
    buf[n] = '\0';
    if (!any) return -1;
    if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
    return n;
}

int WriteFile(int handle, const char* buf, int count) {
    return static_cast<int>(std::fwrite(buf, 1, static_cast<size_t>(count), files[handle]));
}

int CloseFile(int handle) {
    std::fclose(files[handle]);
    files[handle] = nullptr;
    return 0;
}

// Returns 1 when the path exists and 0 otherwise, in which case the size is not written.
int GetFileInfo(const char* path, long* size) {
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    *size = static_cast<long>(st.st_size);
    return 1;
}
