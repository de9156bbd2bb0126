/*
 * Places and finds pugixml nodes by local name, against an order list the caller passes. Both
 * insertion and sorting turn a name into its index in that list and compare indexes. Attributes
 * are looked up the same prefix-blind way, and new names borrow a prefix from the element at hand.
 */
#include "platform/office/Xml.h"

#include <vector>

namespace kv::office::xml {

namespace {

// A name not in the order gets the list's length, so it ranks after the listed ones.
int rank(const pugi::xml_node& n, std::initializer_list<const char*> order)
{
    int i = 0;
    for (const char* name : order) {
        if (is(n, name))
            return i;
        ++i;
    }
    return i;
}

int rankOf(const char* localName, std::initializer_list<const char*> order)
{
    int i = 0;
    for (const char* name : order) {
        if (std::strcmp(name, localName) == 0)
            return i;
        ++i;
    }
    return i;
}

class StringWriter : public pugi::xml_writer {
public:
    // Appended to, since pugixml may hand over one element in several chunks.
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

pugi::xml_node insertOrdered(pugi::xml_node parent, const char* localName,
                             std::initializer_list<const char*> order)
{
    const int r = rankOf(localName, order);
    const std::string full = name(parent, localName);
    // Stops at the first element of higher rank, so a new child lands after its equals: with order
    // a, b, c and children a, c, a new b (rank 1) goes before c (rank 2). An unlisted name finds
    // nothing higher and is appended.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && rank(c, order) > r)
            return parent.insert_child_before(full.c_str(), c);
    }
    return parent.append_child(full.c_str());
}

pugi::xml_node ensure(pugi::xml_node parent, const char* localName,
                      std::initializer_list<const char*> order)
{
    if (pugi::xml_node c = child(parent, localName))
        return c;
    return insertOrdered(parent, localName, order);
}

void sortChildren(pugi::xml_node parent, std::initializer_list<const char*> order)
{
    // Collected first, as moving nodes while walking would change the sibling links being
    // followed.
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            nodes.push_back(c);
    std::stable_sort(nodes.begin(), nodes.end(), [&](const pugi::xml_node& a, const pugi::xml_node& b) {
        return rank(a, order) < rank(b, order);
    });
    // Each move puts a node last, so text and comments end up ahead of the elements.
    for (const pugi::xml_node& n : nodes)
        parent.append_move(n);
}

pugi::xml_attribute attr(const pugi::xml_node& n, const char* localName)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* s = a.name();
        const char* c = std::strchr(s, ':');
        if (std::strcmp(c ? c + 1 : s, localName) == 0)
            return a;
    }
    return {};
}

void setAttr(pugi::xml_node n, const char* localName, const QString& value)
{
    pugi::xml_attribute a = attr(n, localName);
    if (!a)
        a = n.append_attribute(name(n, localName).c_str());
    a.set_value(value.toUtf8().constData());
}

std::string print(const pugi::xml_node& n)
{
    StringWriter w;
    // Raw format adds no indentation, so nesting depth doesn't alter the string.
    n.print(w, "", pugi::format_raw);
    return w.out;
}

}  // namespace kv::office::xml
