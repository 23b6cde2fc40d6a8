#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace pavo::testing {

// A JSON value as a strict reader takes it from text: null, true or false,
// an integer, a string, an array or an object (keys once each). Enough to
// read back what the program writes, and to refuse what it should not.
struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;
    std::variant<std::nullptr_t, bool, std::int64_t, std::string, std::shared_ptr<Array>,
        std::shared_ptr<Object>>
        value;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const std::string& String() const { return std::get<std::string>(value); }
    std::int64_t Integer() const { return std::get<std::int64_t>(value); }
    const Array& Items() const { return *std::get<std::shared_ptr<Array>>(value); }
    const Object& Members() const { return *std::get<std::shared_ptr<Object>>(value); }
    const JsonValue& operator[](const std::string& key) const { return Members().at(key); }
    bool Has(const std::string& key) const { return Members().count(key) != 0; }
};

class JsonReader {
public:
    explicit JsonReader(std::string text)
        : text_(std::move(text))
    {
    }

    // The one value the text holds; throws std::runtime_error otherwise.
    JsonValue Document()
    {
        JsonValue value = Value();
        Space();
        if (at_ != text_.size()) {
            throw std::runtime_error("text after the value");
        }
        return value;
    }

private:
    JsonValue Value()
    {
        const char c = Peek();
        if (c == '{') {
            return ReadObject();
        }
        if (c == '[') {
            return ReadArray();
        }
        if (c == '"') {
            return { ReadString() };
        }
        for (const auto& [word, value] : { std::pair<const char*, JsonValue> { "null", { nullptr } },
                 { "true", { true } }, { "false", { false } } }) {
            if (text_.compare(at_, std::string(word).size(), word) == 0) {
                at_ += std::string(word).size();
                return value;
            }
        }
        return { ReadInteger() };
    }

    JsonValue ReadObject()
    {
        auto object = std::make_shared<JsonValue::Object>();
        Expect('{');
        if (Peek() == '}') {
            ++at_;
            return { object };
        }
        do {
            Space();
            const std::string key = ReadString();
            Expect(':');
            if (!object->emplace(key, Value()).second) {
                throw std::runtime_error("key twice: " + key);
            }
        } while (Next() == ',');
        Back();
        Expect('}');
        return { object };
    }

    JsonValue ReadArray()
    {
        auto array = std::make_shared<JsonValue::Array>();
        Expect('[');
        if (Peek() == ']') {
            ++at_;
            return { array };
        }
        do {
            array->push_back(Value());
        } while (Next() == ',');
        Back();
        Expect(']');
        return { array };
    }

    std::string ReadString()
    {
        Expect('"');
        std::string out;
        for (;;) {
            const char c = Raw();
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                throw std::runtime_error("raw control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Raw();
            const std::map<char, char> simple { { '"', '"' }, { '\\', '\\' }, { '/', '/' }, { 'n', '\n' },
                { 'r', '\r' }, { 't', '\t' }, { 'b', '\b' }, { 'f', '\f' } };
            if (simple.count(e) != 0) {
                out += simple.at(e);
            } else if (e == 'u') {
                const unsigned code = static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16));
                at_ += 4;
                if (code >= 0x80) {
                    throw std::runtime_error("this reader takes \\u escapes of ASCII only");
                }
                out += static_cast<char>(code);
            } else {
                throw std::runtime_error("bad escape");
            }
        }
    }

    std::int64_t ReadInteger()
    {
        Space();
        const std::size_t start = at_;
        while (at_ < text_.size()
            && (std::isdigit(static_cast<unsigned char>(text_[at_]))
                || (at_ == start && text_[at_] == '-'))) {
            ++at_;
        }
        if (start == at_) {
            throw std::runtime_error("no value at " + std::to_string(start));
        }
        return std::stoll(text_.substr(start, at_ - start));
    }

    void Space()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }
    char Raw()
    {
        if (at_ >= text_.size()) {
            throw std::runtime_error("unexpected end");
        }
        return text_[at_++];
    }
    char Next()
    {
        Space();
        return Raw();
    }
    char Peek()
    {
        Space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void Back() { --at_; }
    void Expect(char c)
    {
        if (Next() != c) {
            throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(at_ - 1));
        }
    }

    std::string text_;
    std::size_t at_ = 0;
};

} // namespace pavo::testing
