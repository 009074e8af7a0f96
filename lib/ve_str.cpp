#include "ve_str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

veStr::veStr() : data(inlineBuffer), length(0), alloced(inlineSize) { inlineBuffer[0] = '\0'; }

veStr::veStr(const char* text) : veStr() {
    if (text) Append(text, int(strlen(text)));
}

veStr::veStr(const char* text, int count) : veStr() { Append(text, count); }

veStr::veStr(const veStr& other) : veStr() { Append(other.data, other.length); }

// The default constructor runs first because move assignment needs a valid buffer to write to or
// release.
veStr::veStr(veStr&& other) noexcept : veStr() { *this = std::move(other); }

veStr::~veStr() {
    if (data != inlineBuffer) free(data);
}

veStr& veStr::operator=(const veStr& other) {
    if (this != &other) {
        length = 0;
        data[0] = '\0';
        Append(other.data, other.length);
    }
    return *this;
}

veStr& veStr::operator=(veStr&& other) noexcept {
    if (this == &other) return *this;
    // Text in the inline buffer is part of the other object and can't be taken over, so it is
    // copied. It fits in whatever buffer this string has, so nothing is allocated.
    if (other.data == other.inlineBuffer) {
        length = 0;
        data[0] = '\0';
        Append(other.data, other.length);
    } else {
        if (data != inlineBuffer) free(data);
        data = other.data;
        length = other.length;
        alloced = other.alloced;
        // Pointing the source back at its own buffer keeps its destructor from freeing the block
        // that now belongs here.
        other.data = other.inlineBuffer;
        other.alloced = inlineSize;
    }
    other.length = 0;
    other.data[0] = '\0';
    return *this;
}

veStr& veStr::operator=(const char* text) {
    if (text == data) return *this;
    // Clearing the string first would destroy the text being assigned, so the part is copied out
    // before anything changes.
    if (text >= data && text < data + alloced) {  // assigning a part of ourselves
        veStr copy(text);
        return *this = std::move(copy);
    }
    length = 0;
    data[0] = '\0';
    if (text) Append(text, int(strlen(text)));
    return *this;
}

veStr& veStr::operator+=(const veStr& other) {
    Append(other.data, other.length);
    return *this;
}

veStr& veStr::operator+=(const char* text) {
    if (text) Append(text, int(strlen(text)));
    return *this;
}

veStr& veStr::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

veStr operator+(const veStr& a, const veStr& b) {
    veStr result(a);
    result += b;
    return result;
}

veStr operator+(const veStr& a, const char* b) {
    veStr result(a);
    result += b;
    return result;
}

// size includes the terminator and is rounded up to a multiple of growStep. With keepOld false the
// new block is uninitialised, and the caller must write the text and set length.
void veStr::EnsureAlloced(int size, bool keepOld) {
    if (size <= alloced) return;
    int newSize = (size + growStep - 1) / growStep * growStep;
    char* newData = static_cast<char*>(malloc(size_t(newSize)));
    // Running out of memory ends the program, so callers don't check for it.
    if (!newData) abort();
    if (keepOld) memcpy(newData, data, size_t(length) + 1);
    if (data != inlineBuffer) free(data);
    data = newData;
    alloced = newSize;
}

// The buffer is kept, so refilling the string needs no new allocation up to its old size.
void veStr::Clear() {
    length = 0;
    data[0] = '\0';
}

void veStr::Append(const char* text, int count) {
    if (!text || count <= 0) return;
    // Growing could free the block that text points into. The copy has its own buffer, so the
    // nested call takes the normal path below.
    if (text >= data && text < data + alloced) {  // appending a part of ourselves
        veStr copy(text, count);
        Append(copy.data, copy.length);
        return;
    }
    EnsureAlloced(length + count + 1);
    memcpy(data + length, text, size_t(count));
    length += count;
    data[length] = '\0';
}

int veStr::VFormat(const char* fmt, va_list args) {
    va_list copy;
    // A va_list can be walked only once, and the arguments are needed twice: to measure and then
    // to write.
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A formatting failure leaves an empty string and returns 0, the same as a format that
    // produces no text.
    if (needed < 0) {
        Clear();
        return 0;
    }
    // Formatted apart and then moved in: the arguments may point into this text.
    veStr result;
    result.EnsureAlloced(needed + 1, false);
    vsnprintf(result.data, size_t(needed) + 1, fmt, args);
    // vsnprintf wrote straight into the buffer, so the length has to be set by hand.
    result.length = needed;
    *this = std::move(result);
    return length;
}

int veStr::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int result = VFormat(fmt, args);
    va_end(args);
    return result;
}

veStr veStr::Formatted(const char* fmt, ...) {
    veStr result;
    va_list args;
    va_start(args, fmt);
    result.VFormat(fmt, args);
    va_end(args);
    return result;
}

// Null compares as an empty string, here and in the two case-insensitive versions below.
int veStr::Cmp(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : ""); }

int veStr::Icmp(const char* a, const char* b) { return Icmpn(a, b, -1); }

// A negative count means no limit. Comparison ends at the first difference, after count
// characters, or at a terminator both share, so neither text is read past its end.
int veStr::Icmpn(const char* a, const char* b, int count) {
    a = a ? a : "";
    b = b ? b : "";
    for (int i = 0; count < 0 || i < count; ++i) {
        int ca = ToLower(a[i]), cb = ToLower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}

// Each character is weighted by its position, so order matters: "ab" gives 97*119 + 98*120 = 23303
// and "ba" gives 23302. The signed char cast gives the same hash whether plain char is signed or
// not, and the unsigned sum may wrap. text must not be null.
int veStr::Hash(const char* text) {
    unsigned hash = 0;
    for (int i = 0; text[i]; ++i) hash += unsigned(int(static_cast<signed char>(text[i])) * (119 + i));
    return int(hash);
}

// Folds case with the same ToLower as Icmp, so texts that Icmp finds equal also hash equal.
int veStr::IHash(const char* text) {
    unsigned hash = 0;
    for (int i = 0; text[i]; ++i) hash += unsigned(int(static_cast<signed char>(ToLower(text[i]))) * (119 + i));
    return int(hash);
}

int veStr::Find(char c, int start) const {
    for (int i = start < 0 ? 0 : start; i < length; ++i)
        if (data[i] == c) return i;
    return -1;
}

// Returns the first match at or after start, or -1; a negative start counts as 0. An empty text
// matches at start itself, as long as that is not past the end.
int veStr::Find(const char* text, bool caseSensitive, int start) const {
    int textLength = int(strlen(text));
    for (int i = start < 0 ? 0 : start; i + textLength <= length; ++i) {
        bool same =
            caseSensitive ? strncmp(data + i, text, size_t(textLength)) == 0 : Icmpn(data + i, text, textLength) == 0;
        if (same) return i;
    }
    return -1;
}

int veStr::Last(char c) const {
    for (int i = length - 1; i >= 0; --i)
        if (data[i] == c) return i;
    return -1;
}

veStr veStr::Left(int count) const { return Mid(0, count); }

veStr veStr::Right(int count) const { return count >= length ? *this : Mid(length - count, count); }

// The range is clipped to the text: on "abcdef", Mid(4, 10) gives "ef". A negative start becomes 0
// without shortening count, so Mid(-2, 3) gives "abc".
veStr veStr::Mid(int start, int count) const {
    if (start < 0) start = 0;
    if (start >= length || count <= 0) return veStr();
    if (start + count > length) count = length - start;
    return veStr(data + start, count);
}

// Only ever shortens; a negative or larger length is ignored.
void veStr::CapLength(int newLength) {
    if (newLength >= 0 && newLength < length) {
        length = newLength;
        data[length] = '\0';
    }
}

veStr& veStr::ToLower() {
    for (int i = 0; i < length; ++i) data[i] = ToLower(data[i]);
    return *this;
}

veStr& veStr::ToUpper() {
    for (int i = 0; i < length; ++i) data[i] = ToUpper(data[i]);
    return *this;
}

// Matches are case-sensitive, don't overlap and are taken from the left, and inserted text is not
// searched again: replacing "aa" with "b" in "aaa" gives "ba".
void veStr::Replace(const char* from, const char* to) {
    int fromLength = int(strlen(from));
    // An empty text matches everywhere without moving the search forward, so the counting loop
    // would not end.
    if (fromLength == 0) return;
    int toLength = int(strlen(to));
    int count = 0;
    for (int i = Find(from); i >= 0; i = Find(from, true, i + fromLength)) ++count;
    if (count == 0) return;
    // Built in one allocation: replacing throughout a large text stays linear.
    veStr result;
    result.EnsureAlloced(length + count * (toLength - fromLength) + 1);
    int start = 0;
    for (int i = Find(from); i >= 0; i = Find(from, true, start)) {
        result.Append(data + start, i - start);
        result.Append(to, toLength);
        start = i + fromLength;
    }
    // The rest after the last match.
    result.Append(data + start, length - start);
    *this = std::move(result);
}

void veStr::StripLeading(char c) {
    int count = 0;
    while (count < length && data[count] == c) ++count;
    if (count > 0) *this = Mid(count, length - count);
}

// Shortens in place, writing a terminator over each character it drops.
void veStr::StripTrailing(char c) {
    while (length > 0 && data[length - 1] == c) data[--length] = '\0';
}

veStr& veStr::BackSlashesToSlashes() {
    for (int i = 0; i < length; ++i)
        if (data[i] == '\\') data[i] = '/';
    return *this;
}

static bool IsSlash(char c) { return c == '/' || c == '\\'; }

veStr& veStr::StripPath() {
    int i = length;
    while (i > 0 && !IsSlash(data[i - 1])) --i;
    *this = Mid(i, length - i);
    return *this;
}

// The slash goes too: "maps/e1/a.map" becomes "maps/e1". Without a slash the whole text counts as
// the file name and the result is empty.
veStr& veStr::StripFileName() {
    int i = length - 1;
    while (i > 0 && !IsSlash(data[i])) --i;
    CapLength(i < 0 ? 0 : i);
    return *this;
}

// The search stops at a slash, so the dot in "dir.d/file" is not taken for an extension and the
// result is -1.
int veStr::ExtensionStart() const {
    for (int i = length - 1; i >= 0 && !IsSlash(data[i]); --i)
        if (data[i] == '.') return i;
    return -1;
}

veStr& veStr::StripFileExtension() {
    int dot = ExtensionStart();
    if (dot >= 0) CapLength(dot);
    return *this;
}

// The extension may be given with or without its dot: "a.txt" becomes "a.cfg" for both "cfg" and
// ".cfg".
veStr& veStr::SetFileExtension(const char* extension) {
    StripFileExtension();
    if (extension[0] != '.') *this += '.';
    *this += extension;
    return *this;
}

veStr& veStr::DefaultFileExtension(const char* extension) {
    if (ExtensionStart() < 0) SetFileExtension(extension);
    return *this;
}

// The dot is left out, so "a" and "a." both give an empty string.
veStr veStr::ExtractFileExtension() const {
    int dot = ExtensionStart();
    return dot < 0 ? veStr() : Mid(dot + 1, length - dot - 1);
}

veStr veStr::ExtractFileName() const {
    veStr result(*this);
    return result.StripPath();
}

// Unlike StripFileName this keeps the last slash: "maps/e1/a.map" gives "maps/e1/", and adding
// ExtractFileName restores the full text.
veStr veStr::ExtractFilePath() const {
    int i = length;
    while (i > 0 && !IsSlash(data[i - 1])) --i;
    return Left(i);
}
