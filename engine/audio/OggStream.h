#pragma once
// A check of an Ogg Vorbis file's container before the Vorbis decoder sees it. The decoder (stb
// vorbis) trusts what it reads: a damaged file can make it ask for gigabytes, or leave memory
// behind on some error paths. Every page here must be whole, in sequence and carry its right
// checksum, and the comment header's lengths must fit inside it, so damaged and cut-short files
// are refused with a reason that names the page.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// Bytes of an Ogg page header before its segment table.
inline constexpr size_t OGG_PAGE_HEADER_BYTES = 27;

/// True when `bytes` is a sequence of whole Ogg pages with valid checksums whose first logical
/// stream starts with Vorbis identification and comment headers of consistent lengths.
/// False with the reason otherwise.
bool CheckOggStream(std::span<const std::uint8_t> bytes, std::string& error);

/// The Ogg page checksum (CRC-32, polynomial 0x04c11db7, no reflection, starting at 0).
std::uint32_t OggCrc(std::span<const std::uint8_t> bytes);

}  // namespace engine
