/*
 * Rewrites an assembler source in avra's dialect as text for GNU as behind the C preprocessor, or
 * stops with a message naming the line it cannot render. The work is two passes over the same
 * lines: the first gathers the names the source defines, the second turns each line into zero or
 * more lines of output and needs those names complete. An operand goes from text to tokens, to a
 * tree, and back to text in which addresses counted in words have become addresses in bytes. What
 * the second pass learns on the way, such as which names were used as values, decides the #undef
 * lines, so these are made last though they stand near the top. A construct that cannot be
 * rendered throws a refusal without a line, and the entry point at the end adds the line the
 * translator had reached.
 */
#include "avra_to_gnu_as.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fft_tables::avr {
namespace {

// What a line cannot be translated for; the line is added where it is caught.
struct refusal {
    std::string reason;
};

// Being noreturn, it can end a function that returns a value, as in parser::primary and
// expressions::value, with no return after it. The line comes from the translator's number_ when
// the refusal is caught, so it has to be thrown while number_ still stands at the line at fault.
[[noreturn]] void refuse(std::string reason) { throw refusal{std::move(reason)}; }

// The cast matters: isalpha and isalnum are undefined for negative values, which is what a byte
// above 127 is where char is signed.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A blank line gives an empty string. The carriage return is among the characters cut, so a source
// with CR LF line ends translates as one with LF alone.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// Directives, mnemonics and function names are compared in lower case through this. Labels, macro
// names and the section words are compared as written, so their case counts.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// ------------------------------------------------------------ expressions

enum class token_kind { number, name, parameter, symbol, string };

// The text is as written, with two points to remember: a parameter's leaves out the @, so @1 holds
// 1, and a string's keeps both quotes, so it can go into the output unchanged.
struct token {
    token_kind kind;
    std::string text;
};

// Scans left to right and refuses each character it has no rule for, so nothing passes to GNU as
// unread. A number takes all the name characters that follow it: 12ab is one token and is refused,
// not read as 12 and a name ab.
std::vector<token> tokens_of(std::string_view s) {
    std::vector<token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            std::size_t end = i;
            while (end < s.size() && name_char(s[end])) {
                ++end;
            }
            const std::string text(s.substr(i, end - i));
            // With two characters or fewer there are no digits after a prefix, so 0x alone is
            // neither hexadecimal nor binary, and not decimal either: it is refused.
            const std::string digits = text.size() > 2 ? lower(text.substr(2)) : "";
            const bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X') &&
                             digits.find_first_not_of("0123456789abcdef") == std::string::npos;
            const bool binary = text.size() > 2 && (text[1] == 'b' || text[1] == 'B') &&
                                digits.find_first_not_of("01") == std::string::npos;
            // A first digit of 0 is taken only where it is the whole number: 0 and 10 pass, 00 and
            // 010 do not.
            const bool decimal = text.find_first_not_of("0123456789") == std::string::npos && (text == "0" || c != '0');
            if (!hex && !binary && !decimal) {
                // 010 is ten in avra and eight in GNU as.
                refuse("the number " + text + " is not decimal without leading zeros, 0x hexadecimal or 0b binary");
            }
            out.push_back({token_kind::number, text});
            i = end;
        } else if (name_start(c)) {
            std::size_t end = i;
            while (end < s.size() && name_char(s[end])) {
                ++end;
            }
            out.push_back({token_kind::name, std::string(s.substr(i, end - i))});
            i = end;
        } else if (c == '@') {
            std::size_t end = i + 1;
            while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])) != 0) {
                ++end;
            }
            if (end == i + 1) {
                refuse("@ without a parameter's number");
            }
            out.push_back({token_kind::parameter, std::string(s.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '"') {
            // The end is the next quote, which an escaped quote would place wrongly; this is why a
            // backslash before it is refused rather than carried along.
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos || s.substr(i, end - i).find('\\') != std::string_view::npos) {
                refuse("a string that is not closed, or holds a backslash");
            }
            out.push_back({token_kind::string, std::string(s.substr(i, end - i + 1))});
            i = end + 1;
        } else {
            // Pairs are tried before single characters, or << would become two tokens < and the
            // parser would miss the shift. At the last character of the text, two holds one
            // character and matches no pair.
            static const char* const pairs[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
            const std::string_view two = s.substr(i, 2);
            const auto pair = std::find(std::begin(pairs), std::end(pairs), two);
            if (pair != std::end(pairs)) {
                out.push_back({token_kind::symbol, std::string(two)});
                i += 2;
            } else if (std::string_view("+-*/%&|^~!<>(),").find(c) != std::string_view::npos) {
                out.push_back({token_kind::symbol, std::string(1, c)});
                ++i;
            } else if (c == '$') {
                refuse("$ (a hexadecimal number in avra, a statement separator in GNU as)");
            } else {
                refuse(std::string("the character ") + c);
            }
        }
    }
    return out;
}

// A number as tokens_of takes it: decimal, 0x hexadecimal or 0b binary.
long number_value(const std::string& text) {
    // stol knows no 0b prefix, so the two characters are cut first: 0b10 becomes 10 in base 2,
    // which is 2. For base 16 it accepts the 0x itself. The values serve as factors of labels in
    // gather; the output keeps numbers as they were written.
    if (text.size() > 2 && (text[1] == 'b' || text[1] == 'B')) {
        return std::stol(text.substr(2), nullptr, 2);
    }
    return std::stol(text, nullptr, text.size() > 2 && (text[1] == 'x' || text[1] == 'X') ? 16 : 10);
}

// The kind fixes the number of operands: none for a number, name or parameter, one for unary and
// call, two for binary. Parentheses are not kept, as the shape of the tree holds their grouping;
// plain writes them anew.
struct node {
    enum kind_t { number, name, parameter, unary, binary, call } kind;
    std::string text;  // the number, name, parameter's number, operator or function
    std::vector<node> operands;
};

// The higher the level, the tighter the operator binds; 0 means no binary operator, which is how a
// closing parenthesis or a comma ends an expression. is_comparison asks for levels 6 and 7 by
// number, so it has to change with this table.
int precedence(const std::string& op) {
    static const std::map<std::string, int> levels = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
                                                      {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
                                                      {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
    const auto found = levels.find(op);
    return found == levels.end() ? 0 : found->second;
}

// An expression with avra's operators and their C precedence.
class parser {
public:
    explicit parser(std::vector<token> tokens) : tokens_(std::move(tokens)) {}

    // The whole text has to be one expression. In 1 2 the parse stops after 1, since a number is
    // no operator, and the 2 left over is refused here.
    node whole() {
        if (tokens_.empty()) {
            refuse("an operand is missing");
        }
        node n = expression(1);
        if (at_ < tokens_.size()) {
            refuse("unexpected " + tokens_[at_].text + " in an expression");
        }
        return n;
    }

private:
    bool next_is(const char* symbol) const {
        return at_ < tokens_.size() && tokens_[at_].kind == token_kind::symbol && tokens_[at_].text == symbol;
    }

    // Climbs by precedence: the right side is read one level higher, so operators of equal level
    // group to the left. In 8 - 3 - 2 the right side of the first minus is read from level 10 up,
    // takes only 3, and the result is (8-3)-2. In 1 + 2 & 3 the & of level 5 waits until 1+2 is
    // complete.
    node expression(int lowest) {
        node left = primary();
        while (at_ < tokens_.size() && tokens_[at_].kind == token_kind::symbol) {
            const std::string op = tokens_[at_].text;
            const int level = precedence(op);
            if (level == 0 || level < lowest) {
                break;
            }
            ++at_;
            node right = expression(level + 1);
            left = node{node::binary, op, {std::move(left), std::move(right)}};
        }
        return left;
    }

    node primary() {
        if (at_ >= tokens_.size()) {
            refuse("an expression ends early");
        }
        const token t = tokens_[at_++];
        switch (t.kind) {
            case token_kind::number:
                return node{node::number, t.text, {}};
            case token_kind::parameter:
                return node{node::parameter, t.text, {}};
            case token_kind::name:
                // A name is a function only where a parenthesis follows it. A comma ends the
                // operand, so a call with two operands fails at the test for the closing
                // parenthesis.
                if (next_is("(")) {
                    ++at_;
                    node argument = expression(1);
                    if (!next_is(")")) {
                        refuse(t.text + "() takes one operand");
                    }
                    ++at_;
                    return node{node::call, t.text, {std::move(argument)}};
                }
                return node{node::name, t.text, {}};
            case token_kind::string:
                refuse("a string in an expression");
            case token_kind::symbol:
                break;
        }
        if (t.text == "(") {
            node inside = expression(1);
            if (!next_is(")")) {
                refuse("a parenthesis is not closed");
            }
            ++at_;
            return inside;
        }
        // The operand is a primary, not an expression, so the sign binds tighter than any binary
        // operator: -a * b is (-a)*b. Signs may be stacked, since primary calls itself. A leading
        // + or ! is refused below.
        if (t.text == "-" || t.text == "~") {
            return node{node::unary, t.text, {primary()}};
        }
        refuse("unexpected " + t.text + " in an expression");
    }

    std::vector<token> tokens_;
    std::size_t at_ = 0;
};

node parse(std::string_view text) { return parser(tokens_of(text)).whole(); }

bool is_comparison(const std::string& op) { return precedence(op) == 6 || precedence(op) == 7; }
bool is_logical(const std::string& op) { return op == "&&" || op == "||"; }

// What the names of an expression stand for where it is translated.
struct scope {
    // These are references into the translator's own tables, so a lookup sees the .def names as
    // they stand at the line being translated. macro_labels is null outside a macro's body, and
    // values is written to while an expression is turned into text.
    const std::map<std::string, std::string>& registers;  // .def
    const std::set<std::string>& code_labels;
    const std::set<std::string>* macro_labels;  // local to the macro being defined
    std::set<std::string>& values;              // every name taken as a value
};

// Turns a tree back into text for GNU as. It holds only a reference to the scope, which has to
// outlive it, so the translator makes a new one for each use.
class expressions {
public:
    explicit expressions(const scope& s) : scope_(s) {}

    // In a GNU as macro, \@ is the count of macros run so far, so each expansion gets labels of
    // its own. Without it the second use of a macro holding loop: would define loop twice.
    std::string label(const std::string& name) const {
        if (scope_.macro_labels != nullptr && scope_.macro_labels->count(name) != 0) {
            return name + "\\@";
        }
        return name;
    }

    // A value: a number, register or address.
    std::string value(const node& n) const {
        if (!has_code_label(n)) {
            return plain(n);
        }
        // The value is split into labels, each with a factor, and a rest without labels. For 2 *
        // (x + 8), gather finds x with factor 2, the rest is 2*(0+8), simplified to 2*8, and the
        // result is (x+(2*8)): the label counts in bytes already, the rest stays as written.
        std::map<std::string, long> words;  // the coefficient of each label's word address
        gather(n, 1, words);
        // Labels that cancel are dropped, so x - x + 3 leaves no label at all and is returned
        // below as its rest alone.
        for (auto it = words.begin(); it != words.end();) {
            it = it->second == 0 ? words.erase(it) : std::next(it);
        }
        const node rest = simplified(without_labels(n));
        // Only the literal 0 counts as no rest. It keeps +0 out of the text, as for 2 * x, which
        // becomes (x).
        const bool has_rest = !(rest.kind == node::number && rest.text == "0");
        const std::string rest_text = has_rest ? plain(rest) : "";
        if (words.empty()) {
            return plain(rest);
        }
        // Even factors throughout mean the source works in byte addresses; an odd one means a word
        // address is involved, which only a difference can carry.
        const bool even = std::all_of(words.begin(), words.end(), [](const auto& w) { return w.second % 2 == 0; });
        long net = 0;
        for (const auto& w : words) {
            net += w.second;
        }
        // The labels added first: GNU as cannot negate an address alone.
        auto sum = [&](long divisor, long sign) {
            // Labels to add and labels to subtract are gathered apart, because words is sorted by
            // name: for b - a it yields a first, and writing in that order would begin with -a.
            // Put together afterwards, they read b-a.
            std::string added;
            std::string taken;
            for (const auto& [name, coefficient] : words) {
                const long c = sign * coefficient / divisor;
                // Each label can be written only once with a sign, so the factor left after the
                // division has to be 1 or -1. In 4 * x - 4 * y the factors 4 and -4 add up to 0,
                // yet each is 2 after the division, and that is refused.
                if (c != 1 && c != -1) {
                    refuse("a code label taken " + std::to_string(coefficient) + " times");
                }
                (c > 0 ? added : taken) += (c > 0 && added.empty() ? "" : c > 0 ? "+" : "-") + label(name);
            }
            return added + taken;
        };
        if (even) {
            // 2 w, twice a word address, is the byte address GNU as has.
            if (net == 2 || net == 0) {
                // A net of 2 leaves one byte address, as 2 * x + 4 does, giving (x+4). A net of 0
                // leaves a distance in bytes, as 2 * b - 2 * a does, giving (b-a).
                return "(" + sum(2, 1) + (has_rest ? "+" + rest_text : "") + ")";
            }
            if (net == -2) {
                // -(label - r), r the rest negated.
                const node negated = simplified(node{node::unary, "-", {rest}});
                const bool minus = negated.kind == node::unary;
                const std::string r = plain(minus ? negated.operands[0] : negated);
                return "-(" + sum(2, -1) + (has_rest ? (minus ? "-" : "+") + r : "") + ")";
            }
        } else if (net == 0) {
            // A difference of word addresses: half that of byte addresses.
            return "(((" + sum(1, 1) + ")/2)" + (has_rest ? "+" + rest_text : "") + ")";
        }
        // What comes here has no form in byte addresses, such as low(x), where x stands once and
        // nothing is subtracted from it.
        refuse("a code label's word address, which GNU as does not have: take 2 * label, its byte address");
    }

    // A label plus an offset in words, as a table part's .equ gives it: the
    // label, and the offset for GNU as; no label where the value is not of
    // that form.
    std::pair<std::string, std::string> label_and_offset(const node& n) const {
        std::map<std::string, long> words;
        gather(n, 1, words);
        for (auto it = words.begin(); it != words.end();) {
            it = it->second == 0 ? words.erase(it) : std::next(it);
        }
        // One label taken once is the only form accepted. t + N / 2 gives t and (N/2), the offset
        // still in words; 2 * t has the factor 2 and gives an empty name, which table_parts
        // refuses.
        if (words.size() != 1 || words.begin()->second != 1) {
            return {};
        }
        return {words.begin()->first, plain(simplified(without_labels(n)))};
    }

    // A condition: comparisons and && || over values.
    std::string condition(const node& n) const {
        // Comparisons and && || are written here and refused in plain, so they can stand at the
        // top of a condition but not inside arithmetic. A < 2 + 1 || A == 3 becomes
        // ((A<(2+1))||(A==3)), with each side of a comparison going through value.
        if (n.kind == node::binary && is_logical(n.text)) {
            return "(" + condition(n.operands[0]) + n.text + condition(n.operands[1]) + ")";
        }
        if (n.kind == node::binary && is_comparison(n.text)) {
            return "(" + value(n.operands[0]) + n.text + value(n.operands[1]) + ")";
        }
        return value(n);
    }

private:
    bool has_code_label(const node& n) const {
        if (n.kind == node::name) {
            // Labels of .dseg are not counted: they are byte addresses in both assemblers, and so
            // go through plain like any other name. Labels of the macro being defined count as
            // code.
            return scope_.code_labels.count(n.text) != 0 ||
                   (scope_.macro_labels != nullptr && scope_.macro_labels->count(n.text) != 0);
        }
        if (n.kind == node::call) {
            return false;  // its operand is a value of its own
        }
        return std::any_of(n.operands.begin(), n.operands.end(), [&](const node& o) { return has_code_label(o); });
    }

    void gather(const node& n, long factor, std::map<std::string, long>& words) const {
        // Leaving at once where no label is below lets any operator stand in such a part: the / of
        // x + N / 2 is never looked at, while one with a label under it is refused further down.
        if (!has_code_label(n)) {
            return;
        }
        switch (n.kind) {
            case node::name:
                if (has_code_label(n)) {
                    words[n.text] += factor;
                }
                return;
            case node::number:
            case node::parameter:
            case node::call:
                return;
            case node::unary:
                if (n.text != "-") {
                    refuse("a code label under " + n.text);
                }
                // factor carries all that stands above the node. In -(2 * t - 4) it is 1 at the
                // top, -1 under the minus sign, and -2 once the 2 is multiplied in, which is what
                // t is entered with.
                gather(n.operands[0], -factor, words);
                return;
            case node::binary:
                break;
        }
        const node& a = n.operands[0];
        const node& b = n.operands[1];
        if (n.text == "+" || n.text == "-") {
            gather(a, factor, words);
            gather(b, n.text == "+" ? factor : -factor, words);
        } else if (n.text == "*" && (a.kind == node::number || b.kind == node::number)) {
            // The multiplier has to be a number written out, since the factor is worked out here,
            // and a name's value is known only to GNU as. A product without a number on either
            // side is refused.
            const node& number = a.kind == node::number ? a : b;
            const node& other = a.kind == node::number ? b : a;
            gather(other, factor * number_value(number.text), words);
        } else {
            refuse("a code label under " + n.text);
        }
    }

    // The other half of gather: every label becomes 0, and what remains is the rest of the sum. A
    // call is left whole, for its operand is a value of its own, which plain hands back to value.
    node without_labels(const node& n) const {
        if (n.kind == node::name && has_code_label(n)) {
            return node{node::number, "0", {}};
        }
        node copy = n;
        if (n.kind != node::call) {
            for (node& o : copy.operands) {
                o = without_labels(o);
            }
        }
        return copy;
    }

    static bool zero(const node& n) { return n.kind == node::number && n.text == "0"; }

    // Clears away the zeros that without_labels leaves; it does not work out constants, so 4 * 64
    // stays. Operands come first, because a node may become simple only after them: (2*0)+4 turns
    // into 0+4 and then 4.
    static node simplified(node n) {
        if (n.kind == node::call) {
            return n;
        }
        for (node& o : n.operands) {
            o = simplified(std::move(o));
        }
        if (n.kind == node::unary && zero(n.operands[0])) {
            return n.operands[0];
        }
        if (n.kind == node::unary && n.text == "-" && n.operands[0].kind == node::unary && n.operands[0].text == "-") {
            return n.operands[0].operands[0];
        }
        if (n.kind != node::binary) {
            return n;
        }
        const bool left = zero(n.operands[0]);
        const bool right = zero(n.operands[1]);
        if (n.text == "+" && (left || right)) {
            return left ? n.operands[1] : n.operands[0];
        }
        if (n.text == "-" && right) {
            return n.operands[0];
        }
        if (n.text == "-" && left) {
            return node{node::unary, "-", {n.operands[1]}};
        }
        if (n.text == "*" && (left || right)) {
            return node{node::number, "0", {}};
        }
        return n;
    }

    std::string plain(const node& n) const {
        switch (n.kind) {
            case node::number:
                return n.text;
            case node::name: {
                // Register names are replaced before anything else, so a .def name does not reach
                // the output or the set of values. What remains is noted in values, which
                // undefinitions needs to tell the device's names from the library's.
                const auto r = scope_.registers.find(n.text);
                if (r != scope_.registers.end()) {
                    return r->second;
                }
                scope_.values.insert(n.text);
                return n.text;
            }
            case node::parameter:
                // The p matches the parameter names p0, p1 and so on that directive writes on the
                // .macro line; the two have to change together.
                return "\\p" + n.text;
            case node::unary:
                // -(x), not (-x): GNU as takes lo8(-(symbol)) but not lo8((-symbol)).
                return n.text + "(" + plain(n.operands[0]) + ")";
            case node::call: {
                // The bytes run from the lowest: 100000 is 0x0186A0, so byte1 is 0xA0, byte2 0x86,
                // byte3 0x01 and byte4 0. The operand goes through value rather than plain, so
                // that a code label inside it becomes a byte address.
                static const std::map<std::string, std::string> bytes = {{"low", "lo8"},    {"high", "hi8"},
                                                                         {"byte1", "lo8"},  {"byte2", "hi8"},
                                                                         {"byte3", "hlo8"}, {"byte4", "hhi8"}};
                const auto f = bytes.find(lower(n.text));
                if (f == bytes.end()) {
                    refuse("the function " + n.text + "()");
                }
                return f->second + "(" + value(n.operands[0]) + ")";
            }
            case node::binary:
                break;
        }
        if (is_comparison(n.text) || is_logical(n.text)) {
            // A true comparison is 1 in avra and -1 in GNU as.
            refuse("the value of " + n.text + ", which avra and GNU as differ on: use it only in .if");
        }
        // Every operation gets its parentheses, needed or not, so the grouping does not depend on
        // how GNU as ranks the operators: 1 + 2 & 3 leaves as ((1+2)&3).
        return "(" + plain(n.operands[0]) + n.text + plain(n.operands[1]) + ")";
    }

    const scope& scope_;
};

// ------------------------------------------------------------ statements

const std::set<std::string>& instructions() {
    // Looked up in lower case, after directives, section words and macros have had their turn. A
    // mnemonic missing here is refused even where GNU as knows it, so support for a new one begins
    // with this table.
    static const std::set<std::string> all = {
        "adc",   "add",    "adiw",  "and",  "andi", "asr",  "bclr",  "bld",    "brbc",  "brbs", "brcc", "brcs",
        "break", "breq",   "brge",  "brhc", "brhs", "brid", "brie",  "brlo",   "brlt",  "brmi", "brne", "brpl",
        "brsh",  "brtc",   "brts",  "brvc", "brvs", "bset", "bst",   "call",   "cbi",   "cbr",  "clc",  "clh",
        "cli",   "cln",    "clr",   "cls",  "clt",  "clv",  "clz",   "com",    "cp",    "cpc",  "cpi",  "cpse",
        "dec",   "eicall", "eijmp", "elpm", "eor",  "fmul", "fmuls", "fmulsu", "icall", "ijmp", "in",   "inc",
        "jmp",   "ld",     "ldd",   "ldi",  "lds",  "lpm",  "lsl",   "lsr",    "mov",   "movw", "mul",  "muls",
        "mulsu", "neg",    "nop",   "or",   "ori",  "out",  "pop",   "push",   "rcall", "ret",  "reti", "rjmp",
        "rol",   "ror",    "sbc",   "sbci", "sbi",  "sbic", "sbis",  "sbiw",   "sbr",   "sbrc", "sbrs", "sec",
        "seh",   "sei",    "sen",   "ser",  "ses",  "set",  "sev",   "sez",    "sleep", "spm",  "st",   "std",
        "sts",   "sub",    "subi",  "swap", "tst",  "wdr"};
    return all;
}

// Instructions whose last operand is a code label, taken as it is: GNU as
// gives them the byte address, as avra the word address.
bool takes_a_label(const std::string& mnemonic) {
    // The prefix also matches break, which has no operands and so nothing to treat as a label.
    // Only the last operand is a label: brbs and brbc take a bit number before it, which is an
    // ordinary value.
    return mnemonic.rfind("br", 0) == 0 || mnemonic == "rjmp" || mnemonic == "rcall" || mnemonic == "jmp" ||
           mnemonic == "call";
}

// The operands of a statement, split at the commas outside parentheses.
std::vector<std::string> operands_of(std::string_view text) {
    std::vector<std::string> out;
    // An instruction without operands, such as nop, gives an empty list. Otherwise there is one
    // operand more than there are commas, so a comma at the end leaves an empty one, refused
    // below.
    if (trim(text).empty()) {
        return out;
    }
    int depth = 0;
    std::string current;
    for (const char c : text) {
        // depth keeps a comma within parentheses as part of its operand; only one at depth 0
        // separates.
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0) {
            out.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(trim(current));
    for (const std::string& o : out) {
        if (o.empty()) {
            refuse("an empty operand");
        }
    }
    return out;
}

std::string without_spaces(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
    return s;
}

// X, Y or Z, with post-increment or pre-decrement, as both write them.
bool is_pointer(const std::string& operand) {
    // Spaces do not matter, so X + is the same as X+, but case does.
    static const std::set<std::string> forms = {"X", "X+", "-X", "Y", "Y+", "-Y", "Z", "Z+", "-Z"};
    return forms.count(without_spaces(operand)) != 0;
}

// The additive terms of a sum, left to right.
void terms_of(const node& n, std::vector<std::pair<char, node>>& terms, char sign) {
    // A minus turns the signs of all that is under its right side: Y + a - (b - c) gives +Y, +a,
    // -b and +c. The order of the source is kept because operand takes the first term for the
    // pointer.
    if (n.kind == node::binary && (n.text == "+" || n.text == "-")) {
        terms_of(n.operands[0], terms, sign);
        const char right = n.text == "+" ? sign : (sign == '+' ? '-' : '+');
        terms_of(n.operands[1], terms, right);
    } else {
        terms.emplace_back(sign, n);
    }
}

// The names fft.inc may ask .ifdef and .ifndef of although it defines them
// itself where they are missing: the settings, which avr-gcc builds give as
// macros of the C preprocessor, and the chip's fact that fft.S's prologue
// defines the same way. Any other name the file defines is a symbol of the
// assembler, which the preprocessor never sees.
const std::set<std::string>& settings() {
    static const std::set<std::string> all = {"FFT_N",     "FFT_REAL",     "FFT_WINDOW",
                                              "FFT_SMALL", "FFT_PC_BYTES", "FFT_ELPM"};
    return all;
}

// parameters is the highest number used plus one, not how many are used: a body with only @1 in it
// takes two arguments. labels holds the names that get \@ inside the body.
struct macro_facts {
    int parameters = 0;
    std::set<std::string> labels;
};

// has_comment tells a lone semicolon, whose comment is empty, from a line without one.
struct source_line {
    std::string label;
    std::string statement;
    std::string comment;
    bool has_comment = false;
};

source_line split_line(const std::string& text) {
    source_line line;
    std::string code = text;
    // A semicolon between quotes belongs to the string, as in an .error message, and begins no
    // comment.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ';' && !quoted) {
            code = text.substr(0, i);
            line.comment = text.substr(i + 1);
            line.has_comment = true;
            break;
        }
    }
    const std::string t = trim(code);
    std::size_t end = 0;
    while (end < t.size() && name_char(t[end])) {
        ++end;
    }
    // The colon has to follow the name directly. What comes after it is the statement, so buf:
    // .byte 4 gives the label buf and the statement .byte 4; a line with only a label has an empty
    // statement.
    if (end > 0 && name_start(t[0]) && end < t.size() && t[end] == ':') {
        line.label = t.substr(0, end);
        line.statement = trim(t.substr(end + 1));
    } else {
        line.statement = t;
    }
    return line;
}

std::pair<std::string, std::string> word_and_rest(const std::string& statement) {
    const auto space = statement.find_first_of(" \t");
    if (space == std::string::npos) {
        return {statement, ""};
    }
    return {statement.substr(0, space), trim(statement.substr(space))};
}

// NAME = expression, as .equ and .def have it.
std::pair<std::string, std::string> assignment(const std::string& rest, const std::string& directive) {
    // Splits at the first equals sign, so one in the value does no harm. Where there is none, the
    // name is taken as empty, and both cases meet in the one refusal.
    const auto equals = rest.find('=');
    const std::string name = trim(rest.substr(0, equals == std::string::npos ? 0 : equals));
    if (equals == std::string::npos || name.empty() || !name_start(name[0]) ||
        !std::all_of(name.begin(), name.end(), name_char)) {
        refuse(directive + " without NAME = value");
    }
    return {name, trim(rest.substr(equals + 1))};
}

// Takes r0 to r31 with either case of the letter; r32 is a name like any other.
bool is_register(const std::string& s) {
    if (s.size() < 2 || (s[0] != 'r' && s[0] != 'R') || s.find_first_not_of("0123456789", 1) != std::string::npos) {
        return false;
    }
    return std::stoi(s.substr(1)) <= 31;
}

// Kept apart from the rest of the prologue because the #undef lines go between the two. They have
// to follow the device's header, which could otherwise define the names again after them.
const char* const prologue_head_text =
    "/* Made from fft.inc by avra-to-gnu-as, for GNU as through avr-gcc (a .S\n"
    "   file, with the C preprocessor): edit fft.inc, not this. */\n"
    "#include <avr/io.h>\n";

// The macros named .dw and .db serve the rows of the included tables. They call fft_table_part,
// which table_parts defines before each #include and the text after it removes again. The source's
// own .dw and .db are written as .word and .byte, so they neither call it nor change the count.
// The settings are compared as text, which is why (1) is listed beside 1.
const char* const prologue_text =
    "/* in and out take I/O addresses, as avra's names for the registers are. */\n"
    "#undef __SFR_OFFSET\n"
    "#define __SFR_OFFSET 0\n"
    "/* avra's name for the first byte of SRAM. */\n"
    "#ifndef SRAM_START\n"
    "#define SRAM_START RAMSTART\n"
    "#endif\n"
    "/* The chip's facts from the compiler, never from which registers its\n"
    "   header names: the bytes of a return address, elpm, and the\n"
    "   multiplier. */\n"
    "#ifdef __AVR_3_BYTE_PC__\n"
    "#define FFT_PC_BYTES 3\n"
    "#else\n"
    "#define FFT_PC_BYTES 2\n"
    "#endif\n"
    "#ifdef __AVR_HAVE_ELPM__\n"
    "#define FFT_ELPM 1\n"
    "#else\n"
    "#define FFT_ELPM 0\n"
    "#endif\n"
    "#ifndef __AVR_HAVE_MUL__\n"
    "#error \"this chip has no hardware multiplier (mul, muls, fmul), which the FFT library needs\"\n"
    "#elif !defined(__AVR_HAVE_JMP_CALL__)\n"
    "#error \"this chip has no call and jmp (it has 8 KiB of flash or less), which the FFT library needs\"\n"
    "#endif\n"
    "/* The flags are numbers, or GNU as would stop at every .if they steer;\n"
    "   here once, with what to set. */\n"
    "#ifdef FFT_REAL\n"
    "        .irp value, 0, 1, (0), (1)\n"
    "        .ifc FFT_REAL,\\value\n"
    "        .set fft_real_is_a_setting, 1\n"
    "        .endif\n"
    "        .endr\n"
    "        .ifndef fft_real_is_a_setting\n"
    "        .error \"FFT_REAL must be 0 (complex samples) or 1 (real ones)\"\n"
    "        .abort\n"
    "        .endif\n"
    "#endif\n"
    "#ifdef FFT_WINDOW\n"
    "        .irp value, 0, 1, 2, 3, (0), (1), (2), (3)\n"
    "        .ifc FFT_WINDOW,\\value\n"
    "        .set fft_window_is_a_setting, 1\n"
    "        .endif\n"
    "        .endr\n"
    "        .ifndef fft_window_is_a_setting\n"
    "        .error \"FFT_WINDOW must be 0 (none), 1 (Hanning), 2 (Hamming) or 3 (Blackman)\"\n"
    "        .abort\n"
    "        .endif\n"
    "#endif\n"
    "#ifdef FFT_SMALL\n"
    "        .irp value, 0, 1, (0), (1)\n"
    "        .ifc FFT_SMALL,\\value\n"
    "        .set fft_small_is_a_setting, 1\n"
    "        .endif\n"
    "        .endr\n"
    "        .ifndef fft_small_is_a_setting\n"
    "        .error \"FFT_SMALL must be 0 (the fastest transforms) or 1 (the smallest ones)\"\n"
    "        .abort\n"
    "        .endif\n"
    "#endif\n"
    "/* The tables' rows as fft-tables writes them: a short row ends in a\n"
    "   comma, whose empty item is skipped. Each item is counted, in bytes,\n"
    "   so that a part of the table begins a section of its own where\n"
    "   fft_table_part finds it. */\n"
    "        .macro .dw items:vararg\n"
    "        .irp item, \\items\n"
    "        .ifnb \\item\n"
    "        fft_table_part\n"
    "        .word \\item\n"
    "        .set fft_table_bytes, fft_table_bytes + 2\n"
    "        .endif\n"
    "        .endr\n"
    "        .endm\n"
    "        .macro .db items:vararg\n"
    "        .irp item, \\items\n"
    "        .ifnb \\item\n"
    "        fft_table_part\n"
    "        .byte \\item\n"
    "        .set fft_table_bytes, fft_table_bytes + 1\n"
    "        .endif\n"
    "        .endr\n"
    "        .endm\n";

// The tables for FFT_N from tables/<FFT_N>/, and one message for an N that
// has none (a table missing there is left out, so that nothing else speaks).
std::string tables_per_n_text(int largest) {
    // FFT_N as the folder's name whatever form its value takes: (128) and
    // 0x80 are 128.
    std::string text =
        "/* The tables for FFT_N, from tables/<FFT_N>/ beside this file. */\n"
        "#define FFT_TABLE_STRING(path) #path\n"
        "#define FFT_TABLE_AT(n, file) FFT_TABLE_STRING(tables/n/file)\n"
        "#define FFT_TABLE(file) FFT_TABLE_AT(FFT_TABLE_N, file)\n"
        "#ifdef FFT_N\n";
    // One branch for each power of two up to largest, the first of them opening the #if: for 4096
    // these are twelve, from 2 to 4096. The preprocessor compares values, and FFT_TABLE_N then
    // holds the plain number that names the folder.
    for (int n = 2; n <= largest; n *= 2) {
        text += std::string(n == 2 ? "#if" : "#elif") + " FFT_N == " + std::to_string(n) + "\n#define FFT_TABLE_N " +
                std::to_string(n) + "\n";
    }
    // An FFT_N such as 3 matches no branch and leaves FFT_TABLE_N undefined; a power of two whose
    // folder is not there fails on bitrev.txt. Both end in the same message, and an FFT_N that is
    // not set at all skips the test.
    return text +
           "#endif\n#if !defined(FFT_TABLE_N) || !__has_include(FFT_TABLE(bitrev.txt))\n"
           "#error \"this library holds tables for FFT_N = 2, 4, 8 ... " +
           std::to_string(largest) + ", the powers of two: set one of them in fft_settings.h\"\n#endif\n#endif\n";
}

// After the library: fft_buffer under a second name that spells out the
// settings fft.S was assembled with, the name fft.h gives the buffer in C,
// so that a file compiled with other settings finds no buffer to link to
// and the linker names the settings it asked for.
const char* const settings_text =
    "/* C promises a global zeros at start-up, and the start-up clears .bss\n"
    "   only for a program that asks for it, as every C file with a global\n"
    "   does: so does the buffer's. */\n"
    "        .global __do_clear_bss\n"
    "/* A second library in the program stops the link at this name too. */\n"
    "        .global fft_library_linked_twice_a_program_has_one_FFT_N\n"
    "        .set    fft_library_linked_twice_a_program_has_one_FFT_N, fft_buffer\n"
    "/* fft_buffer as fft.h names it for these settings, and the name fft.h\n"
    "   asks for once, so that a program without this file, or with one for\n"
    "   other settings, stops at one message naming it. */\n"
    "        .macro fft_buffer_for n, real, window\n"
    "        .global fft_buffer_for_FFT_N_\\n\\()_FFT_REAL_\\real\\()_FFT_WINDOW_\\window\n"
    "        .set    fft_buffer_for_FFT_N_\\n\\()_FFT_REAL_\\real\\()_FFT_WINDOW_\\window, fft_buffer\n"
    "        .global fft_library_needs_an_fft_S_with_FFT_N_\\n\\()_FFT_REAL_\\real\\()_FFT_WINDOW_\\window\n"
    "        .set    fft_library_needs_an_fft_S_with_FFT_N_\\n\\()_FFT_REAL_\\real\\()_FFT_WINDOW_\\window, 0\n"
    "        .endm\n"
    "        .altmacro\n"
    "        fft_buffer_for %(FFT_N), %(FFT_REAL), %(FFT_WINDOW)\n"
    "        .noaltmacro\n";

// Holds the state of both passes. survey has to run to its end before translate, which relies on
// its tables of labels, macros, equates and table parts. lines_ is a reference, so the caller's
// vector has to outlive the translator.
class translator {
public:
    translator(const std::vector<std::string>& lines, const translation_options& options, std::string marker_name)
        : lines_(lines), options_(options), marker_name_(std::move(marker_name)) {}

    // The names each line defines, before any is translated: a label may
    // be used before it is defined.
    void survey() {
        bool data = false;
        macro_facts* macro = nullptr;
        // Counts with the member, not a local variable, so that a refusal thrown anywhere below is
        // reported with this line.
        for (number_ = 0; number_ < lines_.size(); ++number_) {
            const source_line line = split_line(lines_[number_]);
            const auto [word, rest] = word_and_rest(line.statement);
            const std::string directive = lower(word);
            if (!line.label.empty()) {
                defined_.insert(line.label);
                // A label in a macro is local to it, one in .cseg is a word address to avra, one
                // in .dseg a byte address. value treats the three differently, so a label in the
                // wrong set would change the address written.
                if (macro != nullptr) {
                    macro->labels.insert(line.label);
                } else if (!data) {
                    code_labels_.insert(line.label);
                } else {
                    data_labels_.insert(line.label);
                }
            }
            if (directive == ".macro") {
                if (macro != nullptr) {
                    refuse("a macro defined inside a macro");
                }
                const std::string name = trim(rest);
                if (name.empty() || !std::all_of(name.begin(), name.end(), name_char)) {
                    refuse(".macro without a name");
                }
                // The pointer stays good while more macros are added, since std::map does not move
                // its elements. translate finds the same entry again by name.
                macro = &macros_[name];
                defined_.insert(name);
            } else if (directive == ".equ" || directive == ".def") {
                const auto [name, value] = assignment(rest, directive);
                defined_.insert(name);
                if (directive == ".equ") {
                    // Kept as text, not parsed: a label in it may be defined further down, and
                    // table_parts needs to know all of them when it reads the value.
                    equates_[name] = value;
                }
            } else if (word == "table_part") {
                const std::string name = trim(rest);
                if (name.empty() || !std::all_of(name.begin(), name.end(), name_char) || macro != nullptr || data) {
                    refuse("table_part without a name, or outside the code");
                }
                parts_.push_back(name);
                // A part's name is an address in flash like the table's label, so it counts as a
                // code label and 2 * half becomes its byte address. Its .equ line writes nothing
                // later on.
                code_labels_.insert(name);
            } else if (directive == ".endmacro" || directive == ".endm") {
                if (macro == nullptr) {
                    refuse(directive + " outside a macro");
                }
                macro = nullptr;
            } else if (directive == ".dseg") {
                data = true;
            } else if (directive == ".cseg") {
                data = false;
            }
            if (macro != nullptr) {
                // Counts the parameters from the body, as avra's .macro line does not list them.
                // For @0 + @1 + 1 the highest is 1, so the macro takes two arguments. An @ without
                // digits is passed over here and refused by tokens_of in the second pass.
                for (std::size_t at = line.statement.find('@'); at != std::string::npos;
                     at = line.statement.find('@', at + 1)) {
                    std::size_t end = at + 1;
                    while (end < line.statement.size() &&
                           std::isdigit(static_cast<unsigned char>(line.statement[end]))) {
                        ++end;
                    }
                    if (end > at + 1) {
                        macro->parameters =
                            std::max(macro->parameters, std::stoi(line.statement.substr(at + 1, end - at - 1)) + 1);
                    }
                }
            }
        }
        if (macro != nullptr) {
            // The loop has left number_ one past the last line; set back, it makes the message
            // name the last line of the source.
            number_ = lines_.size() - 1;
            refuse("a macro is not ended");
        }
    }

    std::string translate() {
        std::string out;
        if (options_.tables_per_n != 0) {
            out += tables_per_n_text(options_.tables_per_n);
        }
        // Line markers, wherever the translation's lines drift from the
        // source's, so that GNU as names the line of fft.inc at fault.
        // Macro bodies never drift: every line there is one line.
        std::size_t next = lines_.size() + 1;  // the source line the next output line stands for
        for (number_ = 0; number_ < lines_.size(); ++number_) {
            if (next != number_ && macro_ == nullptr) {
                out += "#line " + std::to_string(number_ + 1) + " \"" + marker_name_ + "\"\n";
            }
            const std::string text = line(split_line(lines_[number_]));
            out += text;
            out += '\n';
            // A line that gives one line of output makes next the following index, and no marker
            // is written. fft_x: gives three lines, .global, .type and the label, so from index 0
            // next becomes 3, differs from index 1, and the second line is marked.
            next = number_ + 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            // Looks at the start of each output line, not only the first, because an .include
            // gives several lines with its #if among them. #if also matches #ifdef and #ifndef.
            const auto opens = [&text](const char* directive) {
                return text.rfind(directive, 0) == 0 || text.find(std::string("\n") + directive) != std::string::npos;
            };
            if (opens("#if") || opens("#else") || opens("#endif")) {
                // The preprocessor skips a marker in a group it leaves out,
                // but counts the group's lines: mark again after each edge.
                next = lines_.size() + 1;
            }
        }
        if (!conditions_.empty()) {
            number_ = lines_.size() - 1;
            refuse("an .if is not ended");
        }
        // The names set in settings_text stand for fft_buffer, so they are added only where the
        // source defines that label in .dseg.
        if (data_labels_.count("fft_buffer") != 0) {
            out += settings_text;
        }
        // undefinitions reads the finished text, the prologue's macros included, and uses the
        // values and path words gathered while translating; it therefore has to run after the
        // loop, though its lines come near the top of the output.
        return prologue_head_text + undefinitions(prologue_text + out) + prologue_text + out;
    }

    std::size_t line_number() const { return number_ + 1; }

    // The library's own words are not the build's macros: a program built
    // with -DSIGNED or -DX must not change them. Every name the
    // translation's assembler lines hold is undefined for it, after the
    // device's header, but for the settings and the names the file takes
    // from the device and never defines (SREG, RAMEND, ZL), which the
    // header's macros are.
    std::string undefinitions(const std::string& text) const {
        // Begins with the words of the table paths, which stand only on preprocessor lines, and
        // those the scan below passes over. Being a set, it gives each #undef once and in a fixed
        // order.
        std::set<std::string> names = path_words_;
        // Past what ends at `close`, from `from`: the whole text if it never does.
        auto past = [&](const char* close, std::size_t from) {
            const std::size_t at = text.find(close, from);
            return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(close);
        };
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // Preprocessor lines, comments and strings are skipped whole, or every word of a
            // comment would get an #undef of its own.
            if (c == '#' && (i == 0 || text[i - 1] == '\n')) {
                i = past("\n", i);  // the preprocessor's own lines
            } else if (text.compare(i, 2, "/*") == 0) {
                i = past("*/", i + 2);
            } else if (c == '"') {
                i = past("\"", i + 1);
            } else if (name_char(c)) {
                // A name, or a number with its suffixes, which is none.
                std::size_t end = i;
                while (end < text.size() && name_char(text[end])) {
                    ++end;
                }
                // A number is walked over to its end as well, so that 0x20 does not leave x20
                // behind as a name.
                if (name_start(c)) {
                    names.insert(text.substr(i, end - i));
                }
                i = end;
            } else {
                ++i;
            }
        }
        std::string out = "/* Only the settings and the device's names are the build's macros here. */\n";
        for (const std::string& name : names) {
            // The device's names are those used as values but not defined in the source. SREG in
            // an out is one and keeps its macro; FORWARD, set by .equ, is not, and ldi was never a
            // value. r16 was one, so registers are ruled out by their form.
            const bool device = values_.count(name) != 0 && defined_.count(name) == 0 && !is_register(name);
            if (!device && settings().count(name) == 0) {
                out += "#undef " + name + "\n";
            }
        }
        return out;
    }

private:
    expressions here() const { return expressions(scope_); }

    static std::string comment(const source_line& l) {
        if (!l.has_comment) {
            return "";
        }
        std::string text = l.comment;
        for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at)) {
            text.replace(at, 2, "* /");
        }
        return "/*" + text + " */";
    }

    static std::string statement(const std::string& word, const std::string& operands) {
        std::string text = "        " + word;
        if (!operands.empty()) {
            // Words shorter than eight characters are filled up to eight, so the operands line up;
            // a longer one gets a single space, which has to be there to separate it.
            text += std::string(word.size() < 8 ? 8 - word.size() : 1, ' ') + operands;
        }
        return text;
    }

    std::string line(const source_line& l) {
        std::string out;
        // Taken and cleared on every line, so that only the line directly after an .include can be
        // the table's end. A label further down is written as an ordinary label.
        const auto end_of = std::exchange(end_label_of_, {});
        if (!l.label.empty() && !end_of.first.empty() && l.statement.empty()) {
            // The table's end, as many bytes past its label as its file
            // holds, wherever its parts lie.
            return "        .set    " + l.label + ", " + end_of.first + "+" + end_of.second;
        }
        if (!l.label.empty()) {
            // Remembers the label an .include would belong to. One in a macro or in .dseg clears
            // it, since no table of code can follow there.
            table_label_ = macro_ == nullptr && !data_ ? l.label : "";
            if (macro_ == nullptr && l.label.rfind("fft_", 0) == 0) {
                out += "        .global " + l.label + "\n        .type   " + l.label +
                       (data_ ? ", @object\n" : ", @function\n");
            }
            out += here().label(l.label) + ":";
        }
        std::string code = l.statement.empty() ? "" : translated(l.statement);
        // Cleared only after translated has run, because an .include reads the label there. Blank
        // lines and comments have no statement and keep it, so they may stand between the label
        // and its .include.
        if (!l.statement.empty() && lower(word_and_rest(l.statement).first) != ".include") {
            table_label_.clear();
        }
        if (!code.empty()) {
            out += (out.empty() ? "" : "\n") + code;
        }
        const std::string note = comment(l);
        if (!note.empty()) {
            const bool alone = out.empty() || out.back() == '\n';
            out += (alone ? "" : " ") + note;
        }
        return out;
    }

    // The macro that begins, at each part of the table at `label`, a section
    // of its own and the part's label, for the .dw and .db of its file.
    std::string table_parts(const std::string& label) {
        // The macro runs before each item of the table, while fft_table_bytes still counts the
        // bytes in front of it. For N = 8 and half = t + N / 2 the offset is 4 words, so at 8
        // bytes, before the fifth word, the new section and the label half begin.
        std::string text = "        .set    fft_table_bytes, 0\n        .macro  fft_table_part\n";
        for (const std::string& part : parts_) {
            std::string base = part;
            std::string offset = "0";
            // A part may be given from another: bit_reversal + FFT_N, then
            // that + FFT_N.
            for (int step = 0; step < 8 && base != label; ++step) {
                const auto known = equates_.find(base);
                if (known == equates_.end()) {
                    break;
                }
                const auto [from, words] = here().label_and_offset(parse(known->second));
                if (from.empty()) {
                    // The line reported is that of the .include being translated, not that of the
                    // .equ or the table_part.
                    refuse("the table part " + part + ", which is not a table's label plus an offset");
                }
                offset = "(" + words + ")+" + offset;
                base = from;
            }
            // A chain that ends at another label means the part belongs to another table, and it
            // is left for that one's .include.
            if (base == label) {
                // Offsets are in words and the count is in bytes, hence the factor of 2.
                text += "        .if     fft_table_bytes == 2*(" + offset + ")\n        .section .progmem.gcc_fft." +
                        part + ",\"a\",@progbits\n" + part + ":\n        .endif\n";
            }
        }
        return text + "        .endm\n";
    }

    std::string translated(const std::string& text) {
        const auto [word, rest] = word_and_rest(text);
        const std::string w = lower(word);
        // The caller passes no empty statement, so there is a first character to look at.
        if (w[0] == '.') {
            return directive(w, rest);
        }
        if (word == "table_part") {
            // Its section and label come where the table's items reach it.
            return "";
        }
        if (word == "code_section" || word == "table_section") {
            // Sections only GNU as has: avra's empty macros stand for them.
            const std::string name = trim(rest);
            if (name.empty() || !name_start(name[0]) || !std::all_of(name.begin(), name.end(), name_char)) {
                refuse(word + " without a name");
            }
            if (macro_ != nullptr || data_) {
                refuse(word + " outside the code");
            }
            return word == "code_section" ? "        .section .text.fft." + name + ",\"ax\",@progbits"
                                          : "        .section .progmem.gcc_fft." + name + ",\"a\",@progbits";
        }
        // Looked up before the instructions, so a macro with the name of an instruction is the one
        // that is called.
        if (macros_.count(word) != 0) {
            const std::vector<std::string> given = operands_of(rest);
            const int wanted = macros_.at(word).parameters;
            if (static_cast<int>(given.size()) != wanted) {
                // avra assembles too few as an error, GNU as as zeros.
                refuse("the macro " + word + " takes " + std::to_string(wanted) +
                       (wanted == 1 ? " argument, not " : " arguments, not ") + std::to_string(given.size()));
            }
            std::string arguments;
            for (const std::string& o : given) {
                // Joined by commas alone, for GNU as may take a space as the end of an argument.
                // Expressions are written without spaces for the same reason: m Y, 2 * 3 becomes
                // Y,(2*3), which is two arguments.
                arguments += (arguments.empty() ? "" : ",") + operand(o, false);
            }
            return statement(word, arguments);
        }
        if (instructions().count(w) == 0) {
            refuse("the instruction or macro " + word + ", which is not known");
        }
        const std::vector<std::string> given = operands_of(rest);
        std::string operands;
        for (std::size_t i = 0; i < given.size(); ++i) {
            std::string o;
            // A jump's target skips value, which would refuse a single word address. It has to be
            // one bare name, and label adds \@ where that name is local to the macro.
            if (takes_a_label(w) && i + 1 == given.size()) {
                const std::vector<token> t = tokens_of(given[i]);
                if (t.size() != 1 || t[0].kind != token_kind::name) {
                    refuse(w + " to " + given[i] + ", which is not a label");
                }
                o = here().label(t[0].text);
            } else {
                o = operand(given[i], w == "ldd" || w == "std");
            }
            operands += (operands.empty() ? "" : ", ") + o;
        }
        return statement(w, operands);
    }

    // A register, pointer, displacement or value.
    std::string operand(const std::string& text, bool displacement) const {
        // Has to come before parse, which would refuse X+ as an expression that ends early and
        // read -Y as a negated name.
        if (is_pointer(text)) {
            return without_spaces(text);
        }
        const node n = parse(text);
        if (displacement) {
            // Y + q: GNU as wants Y+ before the displacement's expression.
            std::vector<std::pair<char, node>> terms;
            terms_of(n, terms, '+');
            // A parameter in first place is taken for the pointer, since its text is known only
            // when the macro is called. A lone term, or a first term of another kind, is written
            // as a plain value.
            const node& base = terms.front().second;
            const bool pointer = base.kind == node::name && (base.text == "Y" || base.text == "Z");
            if (terms.size() > 1 && terms.front().first == '+' && (pointer || base.kind == node::parameter)) {
                std::string q;
                for (std::size_t i = 1; i < terms.size(); ++i) {
                    const std::string v = here().value(terms[i].second);
                    q += (i == 1 && terms[i].first == '+' ? "" : std::string(1, terms[i].first)) + v;
                }
                // More than one term after the pointer is put in parentheses, as the displacement
                // is one expression: @0 + @1 + 1 becomes \p0+(\p1+1), while Z + 3 needs none and
                // becomes Z+3.
                return (pointer ? base.text : "\\p" + base.text) + "+" + (terms.size() > 2 ? "(" + q + ")" : q);
            }
        }
        return here().value(n);
    }

    std::string directive(const std::string& w, const std::string& rest) {
        if (w == ".equ") {
            const auto [name, value] = assignment(rest, w);
            // Writing this .equ as well would define the name twice, here and as the label in the
            // fft_table_part macro.
            if (std::find(parts_.begin(), parts_.end(), name) != parts_.end()) {
                return "";  // a label, where the table's items reach it
            }
            return statement(".equ", name + ", " + here().value(parse(value)));
        }
        if (w == ".def") {
            const auto [name, value] = assignment(rest, w);
            // The value may be an earlier .def name, resolved at once: with a = r4 and then b = a,
            // b is r4 and stays so if a is defined anew. Nothing is written, because plain puts
            // the register in wherever the name is used.
            const auto known = registers_.find(value);
            const std::string r = known != registers_.end() ? known->second : lower(value);
            if (!is_register(r)) {
                refuse(".def " + name + " = " + value + ", which is not a register");
            }
            registers_[name] = r;
            return "";
        }
        if (w == ".undef") {
            registers_.erase(trim(rest));
            return "";
        }
        if (w == ".if") {
            conditions_.push_back('g');
            return statement(".if", here().condition(parse(rest)));
        }
        if (w == ".ifdef" || w == ".ifndef") {
            const std::string name = trim(rest);
            if (name.empty() || !name_start(name[0]) || !std::all_of(name.begin(), name.end(), name_char)) {
                refuse(w + " without a name");
            }
            if (defined_.count(name) != 0 && settings().count(name) == 0) {
                refuse(w + " " + name + ", a name this file defines, which the C preprocessor that takes " + w +
                       " for GNU as never sees: use .if");
            }
            conditions_.push_back('c');
            // Marks the name as one the build or the device provides, so that undefinitions does
            // not remove the macro the #ifdef asks for.
            values_.insert(name);
            return "#" + w.substr(1) + " " + name;
        }
        if (w == ".else" || w == ".endif") {
            if (conditions_.empty()) {
                refuse(w + " without .if");
            }
            // The innermost open condition decides in whose form .else and .endif are written, so
            // an .if inside an .ifdef keeps the two apart. .else leaves the entry in place for the
            // .endif that follows.
            const char kind = conditions_.back();
            if (w == ".endif") {
                conditions_.pop_back();
            }
            return kind == 'c' ? "#" + w.substr(1) : statement(w, "");
        }
        if (w == ".error") {
            const std::vector<token> t = tokens_of(rest);
            if (t.size() != 1 || t[0].kind != token_kind::string) {
                refuse(".error without one string");
            }
            // Directly in the preprocessor's group, the preprocessor's: it
            // stops the build before GNU as would go on to other errors.
            if (!conditions_.empty() && conditions_.back() == 'c') {
                return "#error " + t[0].text;
            }
            return statement(".error", t[0].text);
        }
        if (w == ".macro") {
            // survey has entered every macro, so the lookup finds it. From here until .endmacro,
            // labels get \@ and no line markers are written.
            macro_ = &macros_.at(trim(rest));
            scope_.macro_labels = &macro_->labels;
            std::string parameters;
            for (int p = 0; p < macro_->parameters; ++p) {
                parameters += (p == 0 ? " p" : ", p") + std::to_string(p);
            }
            return "        .macro " + trim(rest) + parameters;
        }
        if (w == ".endmacro" || w == ".endm") {
            macro_ = nullptr;
            scope_.macro_labels = nullptr;
            return "        .endm";
        }
        if (w == ".dseg" || w == ".cseg") {
            if (macro_ != nullptr) {
                // A macro's body takes effect where it is called, while data_ follows the order of
                // the source, so a segment change in one could not be tracked.
                refuse(w + " inside a macro");
            }
            data_ = w == ".dseg";
            return data_ ? "        .section .bss,\"aw\",@nobits" : "        .text";
        }
        if (w == ".byte") {
            if (!data_) {
                refuse(".byte outside .dseg");
            }
            // avra's .byte 4 reserves four bytes; the .byte of GNU as would write a single byte
            // with the value 4.
            return statement(".skip", here().value(parse(rest)));
        }
        if (w == ".dw" || w == ".db") {
            const std::vector<std::string> operands = operands_of(rest);
            // avra pads a line of an odd number of bytes to a whole word;
            // GNU as does not.
            if (w == ".db" && operands.size() % 2 != 0) {
                refuse(".db with an odd number of bytes");
            }
            std::string items;
            for (const std::string& o : operands) {
                items += (items.empty() ? "" : ", ") + here().value(parse(o));
            }
            return statement(w == ".dw" ? ".word" : ".byte", items);
        }
        if (w == ".include") {
            const std::vector<token> t = tokens_of(rest);
            if (t.size() != 1 || t[0].kind != token_kind::string || macro_ != nullptr) {
                refuse(".include without one file name, or inside a macro");
            }
            // The label is required because everything about the table hangs on it: its parts are
            // measured from it, and the symbol that keeps its length is named after it.
            if (table_label_.empty()) {
                refuse(".include of a table without a label just before it");
            }
            const std::string parts = table_parts(table_label_);
            // fft_table_bytes starts again at 0 with the next table, so each length is kept under
            // a name of its own; the label after the .include is then set to t+fft_table_bytes_t.
            const std::string count = "fft_table_bytes_" + table_label_;
            end_label_of_ = {table_label_, count};
            // The last call is for a part that begins exactly at the table's end, where no further
            // item would call the macro. .purgem removes it, so the next table can define its own
            // under the same name.
            const std::string after = "\n        fft_table_part\n        .purgem fft_table_part\n        .set    " +
                                      count + ", fft_table_bytes";
            table_label_.clear();
            if (options_.tables_per_n == 0) {
                return parts + "#include " + t[0].text + after;
            }
            const std::string file = t[0].text.substr(1, t[0].text.size() - 2);
            // The name goes without its quotes through FFT_TABLE, as words the preprocessor reads
            // one by one, so it has to consist of plain words and dots.
            if (!std::all_of(file.begin(), file.end(), [](char c) { return name_char(c) || c == '.'; })) {
                refuse("the table file " + t[0].text + ", whose name is not letters, digits and dots");
            }
            // The path's words go through the preprocessor's macros.
            path_words_.insert("tables");
            // Splits the name at its dots: bitrev.txt gives bitrev and txt. Each gets an #undef,
            // or a macro of that name would alter the path. After the last word start is one past
            // the size, which ends the loop.
            for (std::size_t start = 0; start <= file.size();) {
                const std::size_t dot = std::min(file.find('.', start), file.size());
                path_words_.insert(file.substr(start, dot - start));
                start = dot + 1;
            }
            return parts + "#if __has_include(FFT_TABLE(" + file + "))\n#include FFT_TABLE(" + file + ")\n#endif" +
                   after;
        }
        refuse("the directive " + w + ", which is not known");
    }

    // Belongs to to_gnu_as, which keeps the vector alive for as long as the translator.
    const std::vector<std::string>& lines_;
    translation_options options_;
    std::string marker_name_;           // the source's name in line markers
    std::set<std::string> defined_;     // every name the source defines
    std::set<std::string> path_words_;  // the words of the tables' paths
    std::size_t number_ = 0;
    std::map<std::string, macro_facts> macros_;
    std::set<std::string> code_labels_;
    std::set<std::string> data_labels_;
    std::map<std::string, std::string> registers_;
    std::set<std::string> values_;
    // Refers to the sets and maps of this very object, so a copy of the translator would go on
    // reading those of the original.
    scope scope_{registers_, code_labels_, nullptr, values_};
    // Points into macros_ while a macro's body is translated, null elsewhere; macro_labels in
    // scope_ is set and cleared along with it.
    macro_facts* macro_ = nullptr;
    bool data_ = false;
    // One entry for each condition still open, the innermost last; any left at the end of the
    // source is refused.
    std::vector<char> conditions_;                      // 'c': the preprocessor's, 'g': GNU as's
    std::map<std::string, std::string> equates_;        // .equ's values, as written
    std::vector<std::string> parts_;                    // the tables' parts, by table_part
    std::string table_label_;                           // the label just before, for an .include
    std::pair<std::string, std::string> end_label_of_;  // the table just included, its count
};

}  // namespace

std::string to_gnu_as(std::string_view source, const std::string& file_name, const translation_options& options) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A line feed at the end adds no empty line after it: a source of one line gives one entry
    // with or without it, and an empty source gives none.
    while (at < source.size()) {
        const std::size_t end = source.find('\n', at);
        lines.emplace_back(source.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? source.size() : end + 1;
    }
    // The base name only: the translation is installed, and no build
    // machine's folders belong in it.
    const std::size_t slash = file_name.find_last_of("/\\");
    // Declared outside the try, so that the catch can still ask it for the line it stopped at.
    translator t(lines, options, slash == std::string::npos ? file_name : file_name.substr(slash + 1));
    try {
        t.survey();
        return t.translate();
    } catch (const refusal& r) {
        // Turns the private refusal into the exception callers know. The message carries the file
        // name as it was given, folders included, unlike the markers in the output.
        throw translation_error(file_name + ":" + std::to_string(t.line_number()) + ": " + r.reason);
    }
}

}  // namespace fft_tables::avr
