#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The syntax tree of a text form description. Plain C++: the reader that
// turns it into live components is the only part that knows components.
//
// Nodes refer to each other by index into the tree's tables and to their
// texts by place in its one text store: a description of 1 MiB may hold half
// a million values, and a pointer, a std::string or a vector in each would
// make the tree many times larger than the text it was read from.
namespace form {

// 1-based; columns count Unicode code points, so they match what an editor shows.
struct Position {
    int line = 0;
    int column = 0;
};

using Index = std::uint32_t;
inline constexpr Index NoIndex = ~Index{0};

// A text in the tree's store.
struct Text {
    std::uint32_t offset;
    std::uint32_t length;
};

// Nodes that follow one another through their `next`.
struct Chain {
    Index first; // none while count is 0
    std::uint32_t count;
};

enum class ValueKind : std::uint8_t {
    Integer, // 42, -16, $FF
    String, // 'text', 'it''s', 'a'#1055'b', 'long ' + 'text'
    Identifier, // clBlue, True, RadioGroup1Click
    Set, // [fsBold, fsItalic]; items are identifiers
    List, // ('1' '2' '3'); items are values
};

struct Value {
    ValueKind kind = ValueKind::Integer;
    Index next = NoIndex; // the next item of the set or list this one is in
    Position position;
    union {
        std::int64_t integer = 0; // Integer
        Text text; // String: the decoded UTF-8 text; Identifier: its spelling
        Chain items; // Set, List
    };
};

struct Property {
    Text path{}; // as written, without blanks: Font.Height
    Position position; // of the first name of the path
    Index next = NoIndex;
    Value value;
};

struct Object {
    Text name{};
    Text className{};
    Position position; // of the keyword 'object'
    Position namePosition;
    Position classPosition;
    Chain properties{};
    Chain children{};
    Index next = NoIndex;
};

// The nodes of one chain, in order.
template <class Node> class Nodes {
public:
    class iterator {
    public:
        iterator(const std::deque<Node>* nodes, Index at)
            : m_nodes(nodes)
            , m_at(at)
        {
        }
        const Node& operator*() const { return (*m_nodes)[m_at]; }
        const Node* operator->() const { return &(*m_nodes)[m_at]; }
        iterator& operator++()
        {
            m_at = (*m_nodes)[m_at].next;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }

    private:
        const std::deque<Node>* m_nodes;
        Index m_at;
    };

    Nodes(const std::deque<Node>& nodes, Chain chain)
        : m_nodes(&nodes)
        , m_chain(chain)
    {
    }
    std::size_t size() const { return m_chain.count; }
    bool empty() const { return m_chain.count == 0; }
    iterator begin() const { return {m_nodes, empty() ? NoIndex : m_chain.first}; }
    iterator end() const { return {m_nodes, NoIndex}; }
    // Walks the chain: for tests and short lists.
    const Node& operator[](std::size_t i) const
    {
        iterator it = begin();
        while (i--)
            ++it;
        return *it;
    }

private:
    const std::deque<Node>* m_nodes;
    Chain m_chain;
};

class Parser;

// A whole description: its root object and everything below it.
class Tree {
public:
    const Object& Root() const { return m_objects.front(); }

    std::string_view TextOf(Text text) const { return std::string_view(m_text).substr(text.offset, text.length); }
    // Of a String or an Identifier; empty for other kinds.
    std::string_view TextOf(const Value& value) const
    {
        return value.kind == ValueKind::String || value.kind == ValueKind::Identifier ? TextOf(value.text)
                                                                                      : std::string_view();
    }
    // Font.Height -> {"Font", "Height"}
    std::vector<std::string_view> PathOf(const Property& property) const;

    Nodes<Property> PropertiesOf(const Object& object) const { return {m_properties, object.properties}; }
    Nodes<Object> ChildrenOf(const Object& object) const { return {m_objects, object.children}; }
    // Of a Set or a List; none for other kinds.
    Nodes<Value> ItemsOf(const Value& value) const
    {
        return {m_values, value.kind == ValueKind::Set || value.kind == ValueKind::List ? value.items : Chain{}};
    }

private:
    friend class Parser;

    // Deques: they grow without copying what they hold, so a reference to a
    // node stays good while its children are read, and the peak stays near
    // what the tree holds.
    std::deque<Object> m_objects;
    std::deque<Property> m_properties;
    std::deque<Value> m_values; // items of sets and lists; a property holds its own value
    std::string m_text;
};

} // namespace form
