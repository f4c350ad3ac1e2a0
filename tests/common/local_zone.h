// SPDX-License-Identifier: GPL-3.0-or-later
// The process's local time in another zone while an object of this lives.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class LocalZone {
  public:
    explicit LocalZone(const char* zone) {
        const char* tz = std::getenv("TZ");
        had_ = tz != nullptr;
        if (had_) old_ = tz;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};
