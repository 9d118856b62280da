// fft.inc's macros say what they change: each header's "Changes:" line
// names every register the macro may write, through the macros it takes,
// and nothing it does not. Read from fft.inc itself, instruction by
// instruction, every branch of its conditionals taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/avr_sources.hpp"

namespace fft_tables {
namespace {

// Strips spaces, tabs and line ends, the \r of a CRLF file included; a blank or empty string gives
// an empty one, so callers can test with empty().
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for a negative char other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The directive and the rest of a statement: ".def" and "m0_lo = r16".
std::pair<std::string, std::string> word_and_rest(const std::string& code) {
    // Only the word is lowered, so directives match in either case; the rest keeps its case,
    // because register and macro names are looked up exactly as written.
    const auto space = code.find_first_of(" \t");
    return space == std::string::npos ? std::make_pair(lower(code), std::string())
                                      : std::make_pair(lower(code.substr(0, space)), trim(code.substr(space)));
}

// The operands of a statement, split at the commas outside parentheses.
std::vector<std::string> operands_of(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (const char c : text) {
        // The depth keeps the commas of a call in its operand: "r16, low(a, b)" gives "r16" and
        // "low(a, b)", not three pieces.
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0) {
            out.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty tail adds no operand, while an empty place between two commas is kept, so later
    // operands keep their position.
    if (!trim(current).empty()) {
        out.push_back(trim(current));
    }
    return out;
}

// Reads the whole source once in the constructor, then works out on demand what a macro writes.
// Both writes() and named() reduce their findings to the same spelling, "r0" to "r31", "T" or
// "@k", which is what lets the two sets be compared directly.
class macro_reader {
public:
    explicit macro_reader(std::istream& source) {
        std::string comment;  // the header: the comment lines just above
        std::string macro;
        for (std::string line; std::getline(source, line);) {
            const std::string code = trim(line.substr(0, line.find(';')));
            // Comment lines gather only outside a macro. Any other line, a blank one too, reaches
            // the clear() at the end of the loop, so a header counts only if it touches its .macro
            // line.
            if (code.empty() && line.find(';') != std::string::npos && macro.empty()) {
                comment += line + "\n";
                continue;
            }
            const auto [word, rest] = word_and_rest(code);
            if (word == ".def" && rest.find('=') != std::string::npos) {
                registers_[trim(rest.substr(0, rest.find('=')))] = lower(trim(rest.substr(rest.find('=') + 1)));
            } else if (word == ".macro") {
                macro = rest.substr(0, rest.find_first_of(" \t;"));
                // Creates the entry even if no statement follows, so that an empty macro is still
                // recognised as a macro and at() finds it.
                bodies_[macro];
                headers_[macro] = comment;
                order_.push_back(macro);
            } else if (word == ".endm" || word == ".endmacro") {
                macro.clear();
            } else if (!macro.empty()) {
                // Conditional directives are stored along with the instructions; writes() passes
                // over them and so joins what all their branches write.
                bodies_[macro].push_back(code);
            }
            comment.clear();
        }
    }

    const std::vector<std::string>& macros() const { return order_; }
    const std::string& header(const std::string& name) const { return headers_.at(name); }

    // What the macro may write: registers (r0 .. r31, T) and, where a
    // parameter names the register, "@k".
    std::set<std::string> writes(const std::string& name, const std::vector<std::string>& arguments) {
        const auto key = std::make_pair(name, arguments);
        const auto known = memo_.find(key);
        if (known != memo_.end()) {
            return known->second;
        }
        // The empty entry goes in before the walk, so a macro that comes back to itself with the
        // same arguments finds it and stops instead of recursing without end.
        memo_[key] = {};
        // Instructions whose first operand is the register they write. Stores, compares and
        // branches are left out; a store can still change its pointer, which is looked at
        // separately below.
        static const std::set<std::string> first_written = {
            "add", "adc", "sub", "sbc", "subi", "sbci", "and", "andi", "or",  "ori", "eor", "mov",
            "ldi", "lds", "ld",  "ldd", "lpm",  "elpm", "in",  "pop",  "com", "neg", "inc", "dec",
            "lsl", "lsr", "rol", "ror", "asr",  "swap", "clr", "ser",  "sbr", "cbr", "bld"};
        // These write two registers while naming only the lower one: "adiw r24, 1" changes r24 and
        // r25.
        static const std::set<std::string> pair_written = {"movw", "adiw", "sbiw"};
        static const std::set<std::string> products = {"mul", "muls", "mulsu", "fmul", "fmuls", "fmulsu"};
        std::set<std::string> out;
        // A copy, since removing the label changes it and the stored body must stay whole for
        // other arguments.
        for (std::string code : bodies_.at(name)) {
            std::size_t label = 0;
            while (label < code.size() && name_char(code[label])) {
                ++label;
            }
            // A label may share its line with an instruction, so "loop: dec r16" is read as "dec
            // r16".
            if (label > 0 && label < code.size() && code[label] == ':') {
                code = trim(code.substr(label + 1));
            }
            if (code.empty() || code[0] == '.') {
                continue;
            }
            const auto space = code.find_first_of(" \t");
            const std::string mnemonic = code.substr(0, space);
            std::vector<std::string> operands =
                space == std::string::npos ? std::vector<std::string>{} : operands_of(code.substr(space));
            for (std::string& o : operands) {
                std::string substituted;
                std::size_t from = 0;
                // Puts the arguments in for @k and keeps the text around them: with arguments r4
                // and r6, "@1+1" becomes "r6+1". The digits are read to their end, so @10 is not
                // taken for @1 and a 0. A parameter without an argument stays as it is.
                for (std::size_t at = o.find('@'); at != std::string::npos; at = o.find('@', at + 1)) {
                    std::size_t end = at + 1;
                    while (end < o.size() && std::isdigit(static_cast<unsigned char>(o[end])) != 0) {
                        ++end;
                    }
                    const std::size_t k = std::stoul(o.substr(at + 1, end - at - 1));
                    substituted +=
                        o.substr(from, at - from) + (k < arguments.size() ? arguments[k] : o.substr(at, end - at));
                    from = end;
                }
                o = substituted + o.substr(from);
            }
            // Comes before the instruction sets, so a macro named like an instruction counts as
            // the macro. The operands are already substituted, so what the inner call returns
            // needs no further translation.
            if (bodies_.count(mnemonic) != 0) {
                const auto inner = writes(mnemonic, operands);
                out.insert(inner.begin(), inner.end());
                continue;
            }
            const std::string m = lower(mnemonic);
            if (products.count(m) != 0) {
                // The products go to r1:r0 whatever the operands, which are only read.
                out.insert({"r0", "r1"});
            } else if ((first_written.count(m) != 0 || pair_written.count(m) != 0) && !operands.empty()) {
                const std::string r = register_of(operands[0]);
                if (!r.empty()) {
                    out.insert(r);
                    if (pair_written.count(m) != 0) {
                        out.insert("r" + std::to_string(std::stoi(r.substr(1)) + 1));
                    }
                } else if (operands[0][0] == '@') {
                    out.insert(operands[0]);
                }
            }
            // Post-increment and pre-decrement change the pointer in whichever operand they stand,
            // as in "st X+, r16". Only the exact forms count: "Z+2" is a displacement and leaves Z
            // alone.
            for (const std::string& o : operands) {
                std::string bare;
                std::copy_if(o.begin(), o.end(), std::back_inserter(bare), [](char c) { return c != ' '; });
                const std::map<char, std::pair<const char*, const char*>> pointers = {
                    {'X', {"r26", "r27"}}, {'Y', {"r28", "r29"}}, {'Z', {"r30", "r31"}}};
                for (const auto& [p, pair] : pointers) {
                    if (bare == std::string(1, p) + "+" || bare == "-" + std::string(1, p)) {
                        out.insert({pair.first, pair.second});
                    }
                }
            }
            // T is a flag, not an operand, so the instructions that write it are named here; bld
            // only reads it.
            if (m == "set" || m == "clt" || m == "bst") {
                out.insert("T");
            }
        }
        memo_[key] = out;
        return out;
    }

    // The registers a header's names stand for.
    std::set<std::string> named(const std::string& list) const {
        std::set<std::string> out;
        std::istringstream words(list);
        for (std::string word; std::getline(words, word, ',');) {
            word = trim(word);
            if (!word.empty() && word.back() == '.') {
                word.pop_back();
            }
            const std::map<std::string, std::vector<std::string>> fixed = {{"r1:r0", {"r0", "r1"}},
                                                                           {"X", {"r26", "r27"}},
                                                                           {"Y", {"r28", "r29"}},
                                                                           {"Z", {"r30", "r31"}},
                                                                           {"T", {"T"}}};
            if (fixed.count(word) != 0) {
                out.insert(fixed.at(word).begin(), fixed.at(word).end());
            } else if (word == "acc") {
                for (int i = 0; i < 4; ++i) {
                    // at() throws if one of acc0 to acc3 has no .def, rather than letting the set
                    // come out short.
                    out.insert(registers_.at("acc" + std::to_string(i)));
                }
            } else if (registers_.count(word + "_lo") != 0) {
                out.insert({registers_.at(word + "_lo"), registers_.at(word + "_hi")});
            } else if (!register_of(word).empty()) {
                out.insert(register_of(word));
            } else {
                // An unknown name stays in the set, so the comparison fails and shows it instead
                // of dropping it.
                out.insert(word);  // @k, or a name the check does not know
            }
        }
        return out;
    }

private:
    // Gives the "rN" form of a number, a .def name or a pointer half, and an empty string for
    // whatever is no register, such as a constant or @k. Going through stoi makes "R05" and "r5"
    // the same.
    std::string register_of(const std::string& operand) const {
        if (operand.size() > 1 && (operand[0] == 'r' || operand[0] == 'R') &&
            operand.find_first_not_of("0123456789", 1) == std::string::npos) {
            return "r" + std::to_string(std::stoi(operand.substr(1)));
        }
        const auto found = registers_.find(operand);
        if (found != registers_.end()) {
            return found->second;
        }
        static const std::map<std::string, std::string> halves = {{"XL", "r26"}, {"XH", "r27"}, {"YL", "r28"},
                                                                  {"YH", "r29"}, {"ZL", "r30"}, {"ZH", "r31"}};
        const auto half = halves.find(operand);
        return half == halves.end() ? "" : half->second;
    }

    // From each .def name to its register in lower case; a later .def of the same name replaces
    // the earlier one.
    std::map<std::string, std::string> registers_;
    std::map<std::string, std::vector<std::string>> bodies_;
    std::map<std::string, std::string> headers_;
    std::vector<std::string> order_;
    // Keyed by the arguments as well as the name, since the same macro writes other registers when
    // it is given others.
    std::map<std::pair<std::string, std::vector<std::string>>, std::set<std::string>> memo_;
};

TEST(AvrMacros, EachHeaderSaysWhatTheMacroChanges) {
    std::ifstream source(support::avr_source("fft.inc"));
    ASSERT_TRUE(source) << support::avr_source("fft.inc");
    macro_reader reader(source);
    // Guards against a reader that finds next to nothing, with which the loop below would pass
    // without checking much.
    ASSERT_GT(reader.macros().size(), 50u);
    // Each parameter is passed as itself, so @0 comes back as "@0", the way a header writes it.
    std::vector<std::string> parameters;
    for (int k = 0; k < 10; ++k) {
        parameters.push_back("@" + std::to_string(k));
    }
    for (const std::string& macro : reader.macros()) {
        const std::set<std::string> written = reader.writes(macro, parameters);
        const std::string& header = reader.header(macro);
        const auto at = header.find("; Changes:");
        // A macro that writes nothing must have no such line at all, not an empty one.
        if (written.empty()) {
            EXPECT_EQ(at, std::string::npos) << macro << " changes nothing, but its header says it does";
            continue;
        }
        ASSERT_NE(at, std::string::npos) << macro << "'s header does not say what it changes";
        // The line and its continuations, ";   " each.
        std::string list = header.substr(at + 10);
        // Joins the continuation lines into one. The list runs to the end of the header, so
        // "Changes:" has to be its last entry: prose after it would be read as register names.
        for (std::size_t at = list.find("\n;"); at != std::string::npos; at = list.find("\n;")) {
            list.replace(at, 2, " ");
        }
        // Equality fails both ways, on a register the header leaves out and on one it lists though
        // the macro never writes it.
        EXPECT_EQ(reader.named(list), written) << macro << ": " << list;
    }
}

// A register fft.inc names is used by its name: its number would hide the
// role the register block says it has in every pass.
TEST(AvrMacros, NoNamedRegisterIsWrittenByNumber) {
    std::ifstream source(support::avr_source("fft.inc"));
    ASSERT_TRUE(source) << support::avr_source("fft.inc");
    // The statements are kept and checked only after the whole file is read, so a .def also covers
    // the code above it.
    std::vector<std::pair<int, std::string>> code;
    std::map<std::string, std::string> names;  // "r16" -> "m0_lo"
    int number = 0;
    for (std::string line; std::getline(source, line);) {
        ++number;
        const std::string statement = trim(line.substr(0, line.find(';')));
        const auto [word, rest] = word_and_rest(statement);
        // The .def lines stay out of the checked code, as they have to give the number.
        if (word == ".def") {
            names[lower(trim(rest.substr(rest.find('=') + 1)))] = trim(rest.substr(0, rest.find('=')));
        } else if (!statement.empty()) {
            code.emplace_back(number, statement);
        }
    }
    ASSERT_GT(names.size(), 20u);
    for (const auto& [line, statement] : code) {
        const auto space = statement.find_first_of(" \t");
        if (space == std::string::npos) {
            continue;
        }
        for (const std::string& operand : operands_of(statement.substr(space))) {
            // The operand is looked up whether it is read or written, and in lower case, so "R16"
            // is caught as well as "r16".
            const auto name = names.find(lower(operand));
            // The message is built only on failure, when the iterator points at an entry; on
            // success it is end() and is not dereferenced.
            EXPECT_EQ(name, names.end()) << "fft.inc:" << line << ": " << operand << " is " << name->second;
        }
    }
}

}  // namespace
}  // namespace fft_tables
