// What is on the disk: the CP/M directory of a disk whose format sekinfo named, read through the
// image's sectors, and the cpmtools command that copies its files out.
#pragma once

#include "format_naming.hpp"
#include "image_survey.hpp"

#include "cpm/directory.hpp"
#include "dsk/disk_formats.hpp"
#include "dsk/image_walk.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sekinfo {

// The file system's parameters on a disk of that format: the format table's, or those of the
// format record in its first sector where it holds one. None for a format without CP/M.
[[nodiscard]] std::optional<cpm::DiskParameters> directoryParameters(NamedFormat format, const FirstSector& lowestSector);

// How a RAW image's CP/M format was found, having no sector IDs to tell it.
enum class RawFormatBy {
    FormatRecord,  // its first sector is a +3/PCW format record of a disk of exactly its size
    OnlyListing,   // of the table's CP/M formats of its size, only this one's directory lists files without a fault
};
struct RawDirectoryFormat {
    const dsk::DiskFormat* format = nullptr;
    RawFormatBy by = RawFormatBy::OnlyListing;
};

// The directory of a RAW image of `size` bytes where its format can be told (see RawFormatBy);
// false on a read error.
[[nodiscard]] bool readRawDirectory(dsk::ImageBytes& image, std::uint64_t size, std::optional<cpm::Directory>& directory,
                                    std::optional<RawDirectoryFormat>& format);

// Reads the directory where the format holds one; false on a read error.
[[nodiscard]] bool readDiskDirectory(cpm::SectorSource& sectors, std::optional<NamedFormat> format,
                                     const FirstSector& lowestSector, std::optional<cpm::Directory>& directory);

// `cpmcp -f FMT -T TYPE IMAGE U:* ... FOLDER/` for the users that hold files, where cpmtools reads
// this image as sekinfo does: a directory listed without a fault (every file's data there), no
// name in two users, of a format cpmtools knows, on a DSK image libdsk opens (an Extended one only
// with every track block formatted: libdsk calls one with an unformatted track corrupt) and finds
// sectors on (every track at a data rate and recording mode it reads).
[[nodiscard]] std::vector<std::string> copyFilesCommand(const cpm::Directory& directory, NamedFormat format,
                                                        const ImageSurvey& survey, const std::string& image,
                                                        const std::string& folder);

// "0:NAME.EXT", the user left out for a deleted file; a name of spaces said to be blank.
[[nodiscard]] std::string fileText(std::uint8_t user, const cpm::FileName& name);

// The sentence of a directory fault, with what it names filled in.
[[nodiscard]] std::string directoryProblemSentence(const cpm::Problem& problem);

}  // namespace sekinfo
