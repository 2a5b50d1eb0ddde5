/*
 * Builds and parses the names of hidden save temporaries. A name joins the final file name, this
 * pid, the cached boot tag and a fresh random tag. temporaryOwnerOf undoes that layout exactly and
 * rejects any name whose fields do not have the lengths and characters the builder writes.
 */
#include "app/core/hidden_temporary_files.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace tarnel
{
namespace
{

constexpr std::size_t bootTagLength = 8;
constexpr std::size_t randomTagLength = 8;

// Each of 8 random bytes becomes one of 36 digits or lowercase letters through byte % 36.
std::string randomTag()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::array<unsigned char, randomTagLength> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) {
        // getrandom cannot fail for 8 bytes once the pool is ready; mix in something anyway.
        std::random_device device;
        for (auto &byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::string tag;
    for (unsigned char byte : bytes)
        tag += alphabet[byte % (sizeof alphabet - 1)];
    return tag;
}

bool endsWith(const std::string &text, const std::string &ending)
{
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool allOf(const std::string &text, int (*test)(int))
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!test(c))
            return false;
    return true;
}

int isDecimalDigit(int c)
{
    return std::isdigit(c);
}

int isLowerHexDigit(int c)
{
    return std::isdigit(c) || (c >= 'a' && c <= 'f');
}

int isLowerAlnum(int c)
{
    return std::isdigit(c) || (c >= 'a' && c <= 'z');
}

} // namespace

const std::string &currentBootTag()
{
    // Read once per process; dashes are skipped and the first 8 hex digits are lowercased, with
    // the zero fallback when fewer than 8 are found.
    static const std::string tag = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(file, id);
        std::string hex;
        for (char c : id)
            if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < bootTagLength)
                hex += char(std::tolower(static_cast<unsigned char>(c)));
        return hex.size() == bootTagLength ? hex : std::string(bootTagLength, '0');
    }();
    return tag;
}

std::string hiddenTemporaryPathFor(const std::string &finalPath, const char *kind)
{
    const std::filesystem::path target(finalPath);
    // The temporary sits in the final file's folder with the final name inside it, so a rename
    // needs no copy across volumes.
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                             currentBootTag() + "-" + randomTag() + kind;
    return (target.parent_path() / name).string();
}

std::optional<TemporaryOwner> temporaryOwnerOf(const std::string &fileName)
{
    if (fileName.size() < 2 || fileName[0] != '.')
        return std::nullopt;
    std::string stem;
    // The kind is cut off; a name with neither ending leaves the stem empty and is rejected below.
    for (const char *kind : {movieRewriteTemporaryKind, photoTemporaryKind})
        if (endsWith(fileName, kind))
            stem = fileName.substr(0, fileName.size() - std::string(kind).size());
    const std::size_t dot = stem.rfind('.');
    // The owner follows the last dot, so dots in the final name (".mov") do not matter; dot 0
    // means no final name precedes it.
    if (stem.empty() || dot == 0 || dot == std::string::npos)
        return std::nullopt;
    // "pid-boot-random"
    const std::string owner = stem.substr(dot + 1);
    const std::size_t first = owner.find('-');
    const std::size_t second = first == std::string::npos ? first : owner.find('-', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    // For ".2026-12-05-143005-042.mov.4711-3f9c02ab-k2x9q7m1.finishing", the owner part splits
    // into pid "4711", boot "3f9c02ab" and random "k2x9q7m1".
    const std::string pid = owner.substr(0, first);
    const std::string boot = owner.substr(first + 1, second - first - 1);
    const std::string random = owner.substr(second + 1);
    // At most 9 decimal digits keeps the pid within stol's and pid_t's range; allOf also rejects
    // empty fields.
    if (!allOf(pid, isDecimalDigit) || pid.size() > 9 || boot.size() != bootTagLength ||
        !allOf(boot, isLowerHexDigit) || random.size() != randomTagLength || !allOf(random, isLowerAlnum))
        return std::nullopt;
    return TemporaryOwner{static_cast<pid_t>(std::stol(pid)), boot};
}

} // namespace tarnel
