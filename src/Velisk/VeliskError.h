#pragma once
// How a dictation failed, with the text the voice screen shows for it.
#include "Platform/Async/Error.h"

#include <exception>

namespace Velisk {

class VeliskError : public Platform::Error {
public:
    enum class Kind {
        transcriptionAPIError, // the upload or the answer failed; carries the failure
        recordingCannotStart,
        missingRecording,
        recordingTooShort,
        transcriptionCancelled,
        microphoneAccessNotGranted
    };

    explicit VeliskError(Kind kind, std::exception_ptr underlying = nullptr);
    static VeliskError transcriptionAPIError(std::exception_ptr underlying) {
        return VeliskError(Kind::transcriptionAPIError, std::move(underlying));
    }

    Kind kind() const { return kind_; }
    // The failure of a transcriptionAPIError.
    const std::exception_ptr &underlying() const { return underlying_; }

    QString errorDescription() const override;
    // Two errors are the same case; the failures they carry are not compared.
    bool operator==(const VeliskError &other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
    std::exception_ptr underlying_;
};

} // namespace Velisk
