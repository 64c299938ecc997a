// Basic types of the class library: strings, integer widths, the exception root.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// An 8-bit string (UTF-8 bytes here). The empty string stands for an absent value.
using AnsiString = std::string;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The root of the class library's exceptions; carries a message for the user.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    const AnsiString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
};

// An operation that the object's current state does not allow (showing a form that cannot be shown, ...).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
