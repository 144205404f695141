#pragma once

namespace app {

// Guards the creation of the QApplication: when the windowing system cannot
// be reached (a DISPLAY that does not answer), Qt ends the process with a
// fatal message and an abort. For its lifetime this holds Qt's messages back
// and turns such an end into one line of explanation and exit status 1; once
// it goes, the messages it held are passed on.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;
};

} // namespace app
