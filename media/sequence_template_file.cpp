/*
 * Picks the file a sequence starts with, given only its template. The folder is listed once, and
 * each file name holding digits is itself turned into a template and compared with the wanted one.
 * The lowest number among the matches wins, whatever order the listing has. The result is a new
 * spec made from the folder and that entry's name.
 */
#include "media/sequence_template_file.h"

#include <string>
#include <vector>

#include "files/path_parts.h"
#include "media/sequence_groups.h"
#include "platform/platform.h"
#include "zt_files.h"
#include "zt_media.h"

namespace zt::media {

char *firstFileOfTemplate(const char *spec) {
    if (!spec || !IsSequenceZT(const_cast<char *>(spec))) return nullptr;
    const std::string path(spec);
    const std::string folder = zt::files::folderPart(path);
    const std::string pattern = path.substr(folder.size());
    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(folder.empty() ? "./" : folder.c_str(), false, &entries);
    const std::string *best = nullptr;
    long bestNumber = 0;
    for (const auto &entry : entries) {
        size_t start, length;
        if (entry.isFolder || !findNumberRun(entry.name.c_str(), &start, &length)) continue;
        std::vector<char> name(entry.name.begin(), entry.name.end());
        // Two bytes for the brackets and one for the terminator.
        name.resize(name.size() + 3, 0);
        FileNameToSequenceNameZT(name.data());
        if (SequenceCmpZT(name.data(), pattern.c_str()) != 0) continue;
        const long number = NameToSequenceNumberZT(entry.name.c_str());
        // Of two files with the same number, such as f1 and f01, the one listed first stays.
        if (!best || number < bestNumber) {
            best = &entry.name;
            bestNumber = number;
        }
    }
    return best ? MakeFileSpecZT((folder + *best).c_str()) : nullptr;
}

}  // namespace zt::media
