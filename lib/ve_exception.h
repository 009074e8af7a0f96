#pragma once
// veException: the foundation library's exception, carrying a message of up to
// 1024 characters (longer messages are cut, never overrun).
class veException {
public:
    static constexpr int maxMessage = 1024;

    explicit veException(const char* text = "");
    static veException Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    const char* GetError() const { return error; }

private:
    char error[maxMessage];
};
