#include "Toolkit/PersitantDataUtils.h"

#include "engine/platform/Storage.h"

namespace ORV::UvelToolkit {

std::string PersitantDataUtils::GetFullPersitantPath(const std::string& subPath) {
    return engine::Storage::FullPath(subPath);
}

bool PersitantDataUtils::ReadText(const std::string& subPath, std::string& text) {
    engine::Log::Info("Loading " + GetFullPersitantPath(subPath));
    engine::ReadResult r = engine::Storage::ReadAllText(subPath);
    switch (r.status) {
        case engine::ReadStatus::OK:
            text = std::move(r.text);
            return true;
        case engine::ReadStatus::MISSING:
            return false;
        case engine::ReadStatus::BAD_PATH:
            engine::Log::Error("Cannot read saved data \"{}\": {}", subPath, r.reason);
            return false;
        case engine::ReadStatus::UNREADABLE:
            engine::Log::Error("Cannot read {}: {}", GetFullPersitantPath(subPath), r.reason);
            KeepAside(subPath);
            return false;
    }
    return false;
}

bool PersitantDataUtils::WriteText(const std::string& subPath, const std::string& text) {
    std::string reason;
    if (engine::Storage::WriteAllText(subPath, text, &reason)) return true;
    engine::Log::Error("Cannot write {}: {}", GetFullPersitantPath(subPath), reason);
    return false;
}

void PersitantDataUtils::RemoveData(const std::string& subPath) {
    if (!engine::Storage::Exists(subPath)) return;
    std::string reason;
    if (!engine::Storage::Delete(subPath, &reason))
        engine::Log::Error("Cannot delete {}: {}", GetFullPersitantPath(subPath), reason);
}

std::string PersitantDataUtils::KeepAside(const std::string& subPath) {
    std::string target = subPath + ".bad";
    for (int n = 1; engine::Storage::Exists(target) && n < 1000; ++n) target = subPath + ".bad." + std::to_string(n);
    std::string reason;
    if (!engine::Storage::Move(subPath, target, &reason)) {
        engine::Log::Error("Cannot keep the unreadable file {} aside: {}", GetFullPersitantPath(subPath), reason);
        return {};
    }
    engine::Log::Warning("The unreadable file was kept as {}", GetFullPersitantPath(target));
    return target;
}

}  // namespace ORV::UvelToolkit
