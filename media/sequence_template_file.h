// Opening a sequence by its template: the file of the lowest number that
// belongs to it.
#ifndef ZT_MEDIA_SEQUENCE_TEMPLATE_FILE_H
#define ZT_MEDIA_SEQUENCE_TEMPLATE_FILE_H

namespace zt::media {

// A new file spec of the existing file with the lowest number among the files
// the template `spec` names (compared as SequenceCmpZT does); null when the
// spec is no template or none of its files exists.
char *firstFileOfTemplate(const char *spec);

}  // namespace zt::media

#endif
