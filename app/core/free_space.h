#pragma once
// How much room a volume has left for the user. The recording guard and the save-folder
// checks ask through this interface so that tests can play a full or a vanished disk.
// Implementations are stateless apart from what a test sets; call them on any thread that
// owns them.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace tarnel
{

class FreeSpaceProbe
{
  public:
    virtual ~FreeSpaceProbe() = default;
    // Bytes an unprivileged user may still write on the volume holding `folder`;
    // absent when the volume cannot be asked.
    virtual std::optional<std::int64_t> availableBytes(const QString &folder) const = 0;
};

// The real volume, asked with statvfs(): f_bavail blocks of f_frsize bytes (the blocks
// reserved for root are not counted, as they are not the user's to fill).
class StatvfsFreeSpaceProbe final : public FreeSpaceProbe
{
  public:
    std::optional<std::int64_t> availableBytes(const QString &folder) const override;
};

// A scripted volume for tests: one answer for every folder, or a per-folder answer.
class FakeFreeSpaceProbe final : public FreeSpaceProbe
{
  public:
    void setAvailableBytes(std::optional<std::int64_t> bytes) { answer = bytes; }
    void setAvailableBytes(const QString &folder, std::optional<std::int64_t> bytes)
    {
        perFolder[folder] = bytes;
    }
    std::optional<std::int64_t> availableBytes(const QString &folder) const override
    {
        auto found = perFolder.find(folder);
        return found != perFolder.end() ? found->second : answer;
    }

  private:
    std::optional<std::int64_t> answer;
    std::map<QString, std::optional<std::int64_t>> perFolder;
};

// The probe the application uses unless a caller passes another.
const FreeSpaceProbe &systemFreeSpaceProbe();

} // namespace tarnel
