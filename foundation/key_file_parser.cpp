// Key file text read into a chain of key sections.
#include "foundation/key_file_parser.h"

#include <climits>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/key_names.h"

namespace zt::keys {
namespace {

using Words = std::vector<std::string_view>;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Compares the way names in key files compare: A to Z match a to z.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A prefix match, so a word such as "Windows95" satisfies "Windows".
bool startsWithName(std::string_view word, std::string_view prefix) {
    return word.size() >= prefix.size() && sameName(word.substr(0, prefix.size()), prefix);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into the line, so they are valid only as long as the key text is. The vector
// is reused from line to line.
void splitWords(std::string_view line, Words &words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

// Calls visit(line) for every line; CR and LF each end a line.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    // Runs one step past the text so that a last line without a line end is visited too. CR LF
    // yields an extra empty line, which countsAsLine drops.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            visit(text.substr(start, i - start));
            start = i + 1;
        }
}

// A line that carries something: not empty, not blank, not a comment.
bool countsAsLine(const Words &words) { return !words.empty() && !words[0].starts_with("//"); }

struct Modifier {
    const char *word;
    uint32_t bit;
};
// Two pairs share a bit: COMMAND acts as CONTROL and OPTION as ALT.
constexpr Modifier Modifiers[] = {
    {"SHIFT", ZTQ_Shift}, {"CONTROL", ZTQ_Control}, {"OPTION", ZTQ_Alt},
    {"ALT", ZTQ_Alt},     {"COMMAND", ZTQ_Control},
};

bool modifierBit(std::string_view word, uint32_t &bits) {
    for (const Modifier &m : Modifiers)
        if (sameName(word, m.word)) {
            bits |= m.bit;
            return true;
        }
    return false;
}

// "%d": an optional sign and digits, 0 when there are none. The value is kept
// in 16 bits as a short would keep it.
int16_t extraValue(std::string_view word) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    long long value = 0;
    // Digits stop being added once the value exceeds INT_MAX, which keeps the multiplication from
    // overflowing. The result is clamped to an int and then cut to 16 bits: 70000 becomes 4464.
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (word[i] - '0');
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return int16_t(int32_t(value));
}

// Reads the text twice: the first pass counts lines to size one block, the second fills it. The
// sections' keys point into that block, so it must never move or grow while reading.
class Reader {
public:
    Reader(ZTKeySection *chain, const ParseServices &services) : chain_(chain), services_(services) {}

    bool read(std::string_view text) {
        size_t lines = 0;
        forEachLine(text, [&](std::string_view line) {
            splitWords(line, words_);
            if (countsAsLine(words_)) ++lines;
        });
        // A text of blanks and comments succeeds without a block.
        if (lines == 0) return true;
        // Every counted line writes at most one entry; the zeroed spare
        // entries end the last section.
        capacity_ = lines + 5;
        block_ = static_cast<ZTKeyEntry *>(AllocMemoryZT(capacity_ * sizeof(ZTKeyEntry), ZTMEM_Clear));
        if (!block_) return false;
        // The block is recorded on the first section of the chain, whichever sections use it.
        chain_->block = block_;
        forEachLine(text, [&](std::string_view line) { readLine(line); });
        return true;
    }

private:
    // The condition words are handled before the skipping test, so that "else" and "endif" are
    // seen inside a skipped part. A "Section" line there is skipped like any other.
    void readLine(std::string_view line) {
        splitWords(line, words_);
        if (!countsAsLine(words_)) return;
        const std::string_view first = words_[0];
        if (startsWithName(first, "if")) {
            inCondition_ = true;
            // A condition holds only if its second word starts with "Windows". Conditions do not
            // nest: there is one pair of flags, and a further "if" replaces them.
            skipping_ = !(words_.size() > 1 && startsWithName(words_[1], "Windows"));
            return;
        }
        if (sameName(first, "else")) {
            if (inCondition_) skipping_ = !skipping_;
            return;
        }
        if (sameName(first, "endif")) {
            inCondition_ = skipping_ = false;
            return;
        }
        if (skipping_) return;
        if (sameName(first, "Section")) {
            // The first word is a view into the line, so the pointer difference gives its offset;
            // the rest is kept whole because section names may contain blanks.
            std::string_view rest = trimmed(line.substr(size_t(first.data() + first.size() - line.data())));
            selectSection(rest);
            return;
        }
        // Entries before the first section, or under one that was not accepted, are dropped
        // without a report.
        if (selected_) readEntry(line);
    }

    const char *nameOf(const ZTKeySection *section) const {
        if (section->name) return section->name;
        return section->nameId ? services_.stringText(section->nameId) : nullptr;
    }

    ZTKeySection *findSection(std::string_view name) const {
        for (ZTKeySection *s = chain_; s; s = s->next) {
            const char *own = nameOf(s);
            if (own && *own && sameName(own, name)) return s;
        }
        return nullptr;
    }

    void selectSection(std::string_view rest) {
        // Leaves a zeroed entry as the end mark. The first section starts at index 1; with two
        // entries it fills 1 and 2, the next "Section" line leaves 3 empty, and the new section
        // starts at 4.
        ++written_;  // the end entry of the entries before
        selected_ = nullptr;
        if (rest.empty()) return;
        ZTKeySection *section = findSection(rest);
        // The whole rest is tried first, then its first word alone, so "Section Edit keys" can
        // still find "Edit".
        if (!section && words_.size() > 2) section = findSection(words_[1]);
        if (!section) return;
        // The first block of lines for a section wins: a repeat is reported and, with selected_
        // still null, its entries are ignored.
        if (section->keys) {
            services_.report(MsgDuplicateSection, std::string(rest).c_str());
            return;
        }
        section->keys = block_ + written_;
        selected_ = section;
    }

    // The action of `name` in the selected section; false when it has none.
    bool findAction(std::string_view name, uint32_t &action) const {
        // The ids are consulted only when the section has no table of names. A null name or a zero
        // stringId ends its table.
        if (const ZTKeyActionName *a = selected_->actionNames) {
            for (; a->name; ++a)
                if (sameName(a->name, name)) return action = a->action, true;
        } else if (const ZTKeyActionId *a = selected_->actionIds) {
            for (; a->stringId; ++a) {
                const char *text = services_.stringText(a->stringId);
                if (text && *text && sameName(text, name)) return action = a->action, true;
            }
        }
        return false;
    }

    void readEntry(std::string_view line) {
        size_t at = 0;
        uint32_t modifiers = 0;
        while (at < words_.size() && modifierBit(words_[at], modifiers)) ++at;
        // Modifiers without a key: there is no single wrong word, so the whole line is reported.
        if (at == words_.size()) {
            services_.report(MsgUnknownName, std::string(trimmed(line)).c_str());
            return;
        }
        uint32_t key = keyFromWord(words_[at]);
        if (!key) {
            services_.report(MsgUnknownName, std::string(words_[at]).c_str());
            return;
        }
        key |= modifiers;
        // Only the entries of this section are compared, so another section may use the same key.
        // The modifiers are already included, so a key with SHIFT differs from the key alone.
        for (const ZTKeyEntry *e = selected_->keys; e < block_ + written_; ++e)
            if (e->key == key) {
                char label[64];
                keyLabel(key, label, sizeof label);
                services_.report(MsgDuplicateKey, label);
                return;
            }
        uint32_t action = 0;
        std::string_view actionName = at + 1 < words_.size() ? words_[at + 1] : std::string_view();
        // An unknown or missing action, or one too large for the 16-bit field, is reported, but
        // the entry is still stored with action 0 and so occupies its key.
        if (!findAction(actionName, action) || action > 0xFFFF) {
            services_.report(MsgUnknownName, std::string(actionName).c_str());
            action = 0;
        }
        if (written_ + 1 >= capacity_) return;  // cannot happen: each line is counted
        ZTKeyEntry &entry = block_[written_++];
        entry.key = uint16_t(key);
        entry.action = uint16_t(action);
        entry.extra = at + 2 < words_.size() ? extraValue(words_[at + 2]) : 0;
    }

    ZTKeySection *chain_;
    const ParseServices &services_;
    ZTKeyEntry *block_ = nullptr;
    size_t capacity_ = 0;
    // Index of the next free entry; what lies behind it is still zero.
    size_t written_ = 0;
    // Null while entry lines are to be ignored.
    ZTKeySection *selected_ = nullptr;
    bool inCondition_ = false;
    bool skipping_ = false;
    // The words of the current line, filled by readLine and read by selectSection and readEntry.
    Words words_;
};

}  // namespace

bool parseKeyText(const char *text, size_t length, ZTKeySection *chain, const ParseServices &services) {
    if (!chain) return true;
    // Runs even when the text is empty, and must come before reading, because selectSection takes
    // a section whose keys are set for a duplicate. False is returned only when the block cannot
    // be allocated; faulty lines are merely reported.
    CleanupKeySectionZT(chain);
    if (!text || !length) return true;
    return Reader(chain, services).read(std::string_view(text, length));
}

}  // namespace zt::keys
