// Small helpers over pugixml for the package parts: elements are matched by
// their local name (writers differ in prefixes), new elements take the
// prefix of their parent, and children are kept in the order the file
// format prescribes. Internal to the document layer.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <cstring>
#include <initializer_list>
#include <string>

namespace kv::office::xml {

inline const char* local(const pugi::xml_node& n)
{
    const char* s = n.name();
    const char* c = std::strchr(s, ':');
    return c ? c + 1 : s;
}

inline bool is(const pugi::xml_node& n, const char* localName)
{
    return n.type() == pugi::node_element && std::strcmp(local(n), localName) == 0;
}

inline pugi::xml_node child(const pugi::xml_node& n, const char* localName)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (is(c, localName))
            return c;
    return {};
}

// The prefix of an element's name with its colon ("w:"), or "".
inline std::string prefix(const pugi::xml_node& n)
{
    const char* s = n.name();
    const char* c = std::strchr(s, ':');
    return c ? std::string(s, size_t(c - s + 1)) : std::string();
}

inline std::string name(const pugi::xml_node& parent, const char* localName)
{
    return prefix(parent) + localName;
}

// A child of that name: the first one, or a new one at its place in the
// order (local names); names not in the order go last.
pugi::xml_node ensure(pugi::xml_node parent, const char* localName,
                      std::initializer_list<const char*> order);
// Inserts a new child at its place in the order.
pugi::xml_node insertOrdered(pugi::xml_node parent, const char* localName,
                             std::initializer_list<const char*> order);
// Puts the children in the order (stable for equal and unknown names).
void sortChildren(pugi::xml_node parent, std::initializer_list<const char*> order);

inline QString text(const pugi::xml_attribute& a) { return QString::fromUtf8(a.value()); }
inline QString text(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); }
inline void set(pugi::xml_attribute a, const QString& v) { a.set_value(v.toUtf8().constData()); }

// An attribute by local name (some writers prefix them, e.g. w:val).
pugi::xml_attribute attr(const pugi::xml_node& n, const char* localName);
// Sets an attribute, creating it with the element's prefix when missing.
void setAttr(pugi::xml_node n, const char* localName, const QString& value);

// Visits the elements under n (not n itself) in document order without
// recursion, however deep they are nested; where visit returns false, what
// is inside that element is passed over.
template <class Visit>
void walk(const pugi::xml_node& n, Visit visit)
{
    pugi::xml_node c = n.first_child();
    while (c) {
        if (c.type() == pugi::node_element && visit(c) && c.first_child()) {
            c = c.first_child();
            continue;
        }
        while (!c.next_sibling()) {
            c = c.parent();
            if (c == n)
                return;
        }
        c = c.next_sibling();
    }
}

// The serialized element, for comparing and interning.
std::string print(const pugi::xml_node& n);

}  // namespace kv::office::xml
