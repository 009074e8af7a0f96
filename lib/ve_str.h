#pragma once
// veStr: the text type of the foundation library. Short texts live in an inline
// buffer; longer ones on the heap, grown in steps of 32 bytes.
#include <cstdarg>
#include <cstddef>

class veStr {
public:
    static constexpr int inlineSize = 20;
    static constexpr int growStep = 32;

    veStr();
    veStr(const char* text);
    veStr(const char* text, int length);
    veStr(const veStr& other);
    veStr(veStr&& other) noexcept;
    ~veStr();

    veStr& operator=(const veStr& other);
    veStr& operator=(veStr&& other) noexcept;
    veStr& operator=(const char* text);
    veStr& operator+=(const veStr& other);
    veStr& operator+=(const char* text);
    veStr& operator+=(char c);
    friend veStr operator+(const veStr& a, const veStr& b);
    friend veStr operator+(const veStr& a, const char* b);

    int Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    const char* c_str() const { return data; }
    operator const char*() const { return data; }
    char operator[](int index) const { return data[index]; }
    char& operator[](int index) { return data[index]; }

    void Clear();
    void Append(const char* text, int count);
    // Replaces the contents with printf-style formatted text; returns the new length.
    int Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int VFormat(const char* fmt, va_list args);
    static veStr Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    int Cmp(const char* text) const { return Cmp(data, text); }
    int Icmp(const char* text) const { return Icmp(data, text); }
    int Icmpn(const char* text, int count) const { return Icmpn(data, text, count); }
    bool operator==(const char* text) const { return Cmp(text) == 0; }
    bool operator!=(const char* text) const { return Cmp(text) != 0; }
    bool operator==(const veStr& other) const { return Cmp(other.data) == 0; }
    bool operator!=(const veStr& other) const { return Cmp(other.data) != 0; }

    // Index of the first occurrence at or after start, or -1.
    int Find(char c, int start = 0) const;
    int Find(const char* text, bool caseSensitive = true, int start = 0) const;
    int Last(char c) const;
    veStr Left(int count) const;
    veStr Right(int count) const;
    veStr Mid(int start, int count) const;
    void CapLength(int newLength);
    veStr& ToLower();
    veStr& ToUpper();
    void Replace(const char* from, const char* to);
    void StripLeading(char c);
    void StripTrailing(char c);

    // Path helpers. Names may use either slash; BackSlashesToSlashes settles on '/'.
    veStr& BackSlashesToSlashes();
    veStr& StripPath();                                  // "a/b/c.tga" -> "c.tga"
    veStr& StripFileName();                              // "a/b/c.tga" -> "a/b"
    veStr& StripFileExtension();                         // cuts from the last '.' after the last slash
    veStr& SetFileExtension(const char* extension);      // "x.a" + ".tga" -> "x.tga"
    veStr& DefaultFileExtension(const char* extension);  // only when there is none
    veStr ExtractFileExtension() const;                  // without the dot; empty when none
    veStr ExtractFileName() const;
    veStr ExtractFilePath() const;

    static int Cmp(const char* a, const char* b);
    static int Icmp(const char* a, const char* b);
    static int Icmpn(const char* a, const char* b, int count);
    static char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
    static char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
    // The sum of (byte as signed 8-bit) x (119 + position); used by the registries.
    static int Hash(const char* text);
    static int IHash(const char* text);

private:
    void EnsureAlloced(int size, bool keepOld = true);
    int ExtensionStart() const;

    char* data;
    int length;
    int alloced;
    char inlineBuffer[inlineSize];
};
