// The error of a Firebase task that failed, raised when its result is read.
//
// Any thread.
#pragma once

#include <stdexcept>

namespace Firebase {

class FirebaseException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Firebase
