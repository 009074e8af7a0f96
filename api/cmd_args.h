#pragma once
// The words of one console command line. A word read past the end is "".
class veCmdArgs {
public:
    veCmdArgs(int count, const char* const* words) : count(count), words(words) {}
    int Argc() const { return count; }
    const char* Argv(int index) const { return index >= 0 && index < count ? words[index] : ""; }

private:
    int count;
    const char* const* words;
};
