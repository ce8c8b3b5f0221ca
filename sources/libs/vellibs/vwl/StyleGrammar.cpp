// The style-sheet grammar on boost spirit Qi: rules, the records they fill, messages and the
// recovery after a parse error. The only unit that includes spirit: it is slow to compile.
#include "vwl/StyleGrammar.h"

#include "vwl/StyleParser2.h"

#include <boost/fusion/include/at_c.hpp>
#include <boost/phoenix/bind/bind_member_function.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/range/iterator_range.hpp>
#include <boost/spirit/include/qi.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vel::VWL
{

namespace qi = boost::spirit::qi;
namespace phx = boost::phoenix;

namespace
{
using tIterator = const char*;
} // namespace

/// Made for one parse. Qi backtracks, so every record a rule fills is either taken over by
/// the rule that follows it or cleared before the next use, and line breaks are counted
/// against a high-water mark.
class StyleGrammar : public qi::grammar<tIterator>
{
public:
    /// What a catching rule does after its skip.
    enum eRecovery
    {
        // The value picks the character to skip to: "]" for an attribute selector, a line feed for
        // a selector or the stylesheet, "}" for a declaration or a style.
        eRecoverAttributeSelector,
        eRecoverSelector,
        eRecoverDeclaration,
        eRecoverStyle,
        eRecoverStylesheet,
    };

    /// Readable names for the element names of "Expecting " messages.
    static const std::map<std::string, std::string> s_collDebugInfo;

    // Keeps the raw pointer and passes rules, constants, imports and messages to it during the
    // parse, so the parser must outlive the grammar.
    StyleGrammar(StyleParser2* pParser, std::string strSourceName);

    // Record keeping, run by the rules.
    void onEOL(const boost::iterator_range<tIterator>& range);
    void setType(const std::string& str) { m_simple.strType = str; }
    void setTemplateArg(const std::string& str) { m_simple.strTemplateArg = str; }
    void setStyle(const std::string& str) { m_simple.strStyle = str; }
    void setId(const std::string& str) { m_simple.strId = str; }
    void setAttributeName(const std::string& str) { m_attr.symName = vel::symbol(str); }
    void setAttributeOperator(AttibuteSelector::eRule eOperator) { m_attr.eOperator = eOperator; }
    void setAttributeValue(const std::string& str) { m_attr.strValue = str; }
    void onAttributeSelector();
    void setStateNegated(bool bNegated) { m_state.bNegated = bNegated; }
    void setStateName(const std::string& str) { m_state.strName = str; }
    void onStateSelector();
    void setRelation(bool bDirect) { m_simple.bDirectRelation = bDirect; }
    void onSimpleSelector();
    void onSelector();
    void onStyleStart();
    void onStyle();

    void setPropertyName(const std::string& str) { m_strPropertyName = str; }
    void onProperty();
    void setInteger(std::int32_t iValue) { m_value.value = iValue; }
    void setFloat(float fValue) { m_value.value = fValue; }
    void setUnit(VWL::Property::eUnit eUnit) { m_value.eUnit = eUnit; }
    void setBool(bool bValue);
    void setText(const std::string& str, VWL::Property::eUnit eUnit);
    void startComponents() { m_collComponents.clear(); }
    void addComponent(unsigned uValue) { m_collComponents.push_back(uValue); }
    void onRGBAValue(bool bAlpha);
    void onHexValue(unsigned uValue);
    void onConstValue(const std::string& strName);
    void setConstantName(const std::string& str) { m_strConstantName = str; }
    void onConstant();
    void onImport(const std::string& strName);

    // Messages.
    void outputError(const std::string& strText);
    void outputError(const boost::spirit::info& what);
    qi::error_handler_result onStyleError(eRecovery eWhat, tIterator& first, tIterator last,
                                          tIterator errorPos, const boost::spirit::info& what);

private:
    void setNames();
    void assignErrorHandlers();
    void countBreakAt(tIterator pos);
    void transferSelector();
    /// Moves from `pos` to the next `cSync` outside comments (or to `last`), counting each LF.
    tIterator skipTo(tIterator pos, tIterator last, char cSync, bool& bFound);

    StyleParser2* m_pParser;
    std::string m_strSourceName;
    // Advanced through countBreakAt alone, so that a break met again after backtracking does not
    // count twice.
    unsigned m_uLine = 1;
    /// Last byte of the last line break counted.
    tIterator m_pLastBreak = nullptr;

    // The part being read. Its bDirectRelation describes the relation to the part before it, not
    // to the one after.
    StyleParser2::tSimpleSelector m_simple;
    // Finished parts of the current selector in source order, so the target is the last element.
    std::vector<StyleParser2::tSimpleSelector> m_collStored;
    StyleParser2::tAttrSelector m_attr;
    StyleParser2::tStateSelector m_state;
    std::string m_strPropertyName;
    StyleParser2::tPropertyValue m_value;
    std::vector<unsigned> m_collComponents;
    std::string m_strConstantName;
    StyleParser2::tRule m_rule;

    using tVoidRule = qi::rule<tIterator>;
    using tTextRule = qi::rule<tIterator, std::string()>;

    // Qi expressions refer to the rules they mention by reference, which is why the rules are
    // members that live as long as the grammar.
    tVoidRule lineBreak, EOL, notEOL, lineComment, blockComment, quietBlockComment, blank, WS,
        quietWS, comma, Semicolon, LParen, RParen;
    tVoidRule letter, digit, identStart;
    tTextRule identRest, Identifier, ConstIdentifier, StringDQ, StringSQ, QuotedString;
    tTextRule templateArg, typeName, URL;
    tVoidRule TypeSelector, StyleSelector, ElementSelector, attrOperator, Attribute,
        AttributeSelector, stateName, StateSelector, SimpleSelector, directRelation,
        ancestorRelation, SelectorRelations, Selector, Selectors;
    qi::rule<tIterator, bool()> negation;
    tVoidRule components, rgbColor, rgbaColor, HexColor, Color, unitLook, unit, integer, number,
        NumericProperty, BoolProperty, URLProperty, ColorProperty, ConstantProperty, StringProperty,
        Property;
    tVoidRule Declaration, Properties, Style, constantBody, Constant, Import, ATDeclaration,
        Statement, Stylesheet;
};

// The keys are rule names given in setNames, tags of Qi's own parsers, or the text of an expected
// literal. Renaming a rule there without changing its key here changes the message.
const std::map<std::string, std::string> StyleGrammar::s_collDebugInfo = {
    {"eoi", "statement, whitespace or eoi"},
    {"{", "selector relation operator or {"},
    {"}", "} or ;"},
    {"symbols", "keyword"},
    {"ConstIdentifier", "const identifier"},
    {"Value", "value declaration"},
    {"Attribute", "attribute declaration"},
    {"QuotedString", "string"},
};

namespace
{

/// The catching side of a rule: hands the failure to the grammar, which picks the outcome.
struct tErrorHandler
{
    StyleGrammar* pGrammar;
    StyleGrammar::eRecovery eWhat;

    // Element 0 is a reference to the parser's current position, so what onStyleError assigns to
    // it is where parsing resumes. The others are the end, the place of the failure and what was
    // expected.
    template <typename Params, typename Context>
    void operator()(const Params& params, Context&, qi::error_handler_result& eResult) const
    {
        eResult = pGrammar->onStyleError(
            eWhat, boost::fusion::at_c<0>(params), boost::fusion::at_c<1>(params),
            boost::fusion::at_c<2>(params), boost::fusion::at_c<3>(params));
    }
};

} // namespace

StyleGrammar::StyleGrammar(StyleParser2* pParser, std::string strSourceName)
    : StyleGrammar::base_type(Stylesheet, "Stylesheet")
    , m_pParser(pParser)
    , m_strSourceName(std::move(strSourceName))
{
    using qi::_1;
    using qi::char_;
    using qi::eps;
    using qi::lit;
    using qi::no_case;
    using qi::raw;
    using G = StyleGrammar;

    // "a >> b > c" is (a >> b) > c: only the elements after a ">" are expected; the
    // parentheses say so for clang's sake.

    // Whitespace, comments, punctuation. Lines are counted only through EOL.
    lineBreak = lit("\r\n") | lit('\r') | lit('\n');
    // lineBreak tries CR LF before the single characters, so such a pair arrives here as one range
    // and counts as one line.
    EOL = raw[lineBreak][phx::bind(&G::onEOL, this, _1)];
    notEOL = char_ - lit('\r') - lit('\n');
    // Stops before the line break and leaves it to EOL, which counts it.
    lineComment = lit("//") >> *notEOL;
    blockComment = lit("/*") >> *((notEOL - lit("*/")) | EOL) >> lit("*/");
    quietBlockComment = lit("/*") >> *(char_ - lit("*/")) >> lit("*/");
    blank = lit(' ') | lit('\t');
    WS = +(blank | lineComment | blockComment | EOL);
    // Takes the same text as WS but runs no action. Look-aheads use it, since with WS they would
    // move the line counter past breaks that have not been consumed yet.
    quietWS = +(blank | lineComment | quietBlockComment | lineBreak);
    comma = lit(',') >> -WS;
    Semicolon = lit(';') >> -WS;
    LParen = lit('(') >> -WS;
    RParen = -WS >> lit(')');

    // Names and texts. ASCII ranges: the character classes would follow the locale.
    letter = char_('a', 'z') | char_('A', 'Z');
    digit = char_('0', '9');
    identStart = lit('_') | letter;
    // May match nothing and may begin with a digit or hyphen, unlike Identifier: ".2x" is a valid
    // style part, and a lone "." sets an empty style.
    identRest = raw[*(letter | digit | lit('_') | lit('-'))];
    // raw hands over the whole matched range, so the string includes the first character although
    // identStart itself yields no attribute.
    Identifier = raw[identStart >> *(letter | digit | lit('_') | lit('-'))];
    // The text handed on excludes the "$". Once that sign is read, a missing name is an error and
    // no longer a plain mismatch.
    ConstIdentifier %= lit('$') > Identifier;
    StringDQ = *(char_ - lit('"') - lit('\r') - lit('\n'));
    StringSQ = *(char_ - lit('\'') - lit('\r') - lit('\n'));
    // There are no escapes: a string ends at the next quote of its own kind, may contain the other
    // kind, and cannot span lines.
    QuotedString %= (lit('"') > StringDQ > lit('"')) | (lit('\'') > StringSQ > lit('\''));

    // Selectors.
    templateArg %= lit('<') > -WS > Identifier > -WS > lit('>');
    // qi::string passes "*" on as text, where lit would match it but leave the name empty.
    typeName %= qi::string("*") | Identifier;
    // This part is mandatory in a simple selector, so a style or id without a type is written with
    // a star, as in "*.title".
    TypeSelector = typeName[phx::bind(&G::setType, this, _1)] >>
                   -templateArg[phx::bind(&G::setTemplateArg, this, _1)];
    StyleSelector = lit('.') >> identRest[phx::bind(&G::setStyle, this, _1)];
    ElementSelector = lit('#') >> identRest[phx::bind(&G::setId, this, _1)];
    attrOperator =
        lit("^=")[phx::bind(&G::setAttributeOperator, this, AttibuteSelector::eRulePrefix)] |
        lit("$=")[phx::bind(&G::setAttributeOperator, this, AttibuteSelector::eRuleSuffix)] |
        lit("*=")[phx::bind(&G::setAttributeOperator, this, AttibuteSelector::eRuleContains)] |
        lit("!=")[phx::bind(&G::setAttributeOperator, this, AttibuteSelector::eRuleNotEqual)] |
        lit('=')[phx::bind(&G::setAttributeOperator, this, AttibuteSelector::eRuleEqual)];
    // No whitespace is accepted around the operator, and the value follows the Identifier rule:
    // "[mode=fast]" matches, while "[mode=1]" fails at the "1".
    Attribute = Identifier[phx::bind(&G::setAttributeName, this, _1)] > attrOperator >
                Identifier[phx::bind(&G::setAttributeValue, this, _1)];
    AttributeSelector =
        (lit('[') >> -WS) > Attribute[phx::bind(&G::onAttributeSelector, this)] > -WS > lit(']');
    // matches succeeds either way and yields whether the "!" was there, so setStateNegated runs
    // for plain states too.
    negation = qi::matches[lit('!')];
    stateName = negation[phx::bind(&G::setStateNegated, this, _1)] >
                Identifier[phx::bind(&G::setStateName, this, _1)];
    // The check for "::" leaves a direct relation unread; otherwise its first colon would be taken
    // as the start of a state and the second would raise an error.
    StateSelector = (!lit("::") >> lit(':')) > stateName[phx::bind(&G::onStateSelector, this)];
    // The parts must come in this order, for instance "List<Item>.dark#main[mode=fast]:!down".
    // Only attributes and states may repeat.
    SimpleSelector =
        TypeSelector >> -StyleSelector >> -ElementSelector >> *AttributeSelector >> *StateSelector;
    // Peeks for the "::" before consuming whitespace through WS, so line breaks are counted here
    // only when the relation really follows.
    directRelation = &(-quietWS >> lit("::")) >> -WS >> lit("::") >> -WS;
    // Whitespace ahead of "," or "{" merely ends the selector. In "Window Panel {" the first space
    // is a relation and the second is not.
    ancestorRelation = !(quietWS >> (lit(',') | lit('{'))) >> WS;
    // The direct form must be tried first, because ancestorRelation would accept the space in
    // "Window ::Panel" and then find no name. The flag lands in m_simple, which by then belongs to
    // the part that follows.
    SelectorRelations = directRelation[phx::bind(&G::setRelation, this, true)] |
                        ancestorRelation[phx::bind(&G::setRelation, this, false)];
    // Storing a part after its match empties m_simple before the next relation writes to it.
    Selector = SimpleSelector[phx::bind(&G::onSimpleSelector, this)] >>
               *(SelectorRelations >> SimpleSelector[phx::bind(&G::onSimpleSelector, this)]) >> -WS;
    Selectors = Selector[phx::bind(&G::onSelector, this)] >>
                *(comma >> Selector[phx::bind(&G::onSelector, this)]);

    // Values.
    URL %= (no_case[lit("url")] >> -WS) > LParen > QuotedString > RParen;
    // Accepts one or more numbers; whether there are three or four is checked later in
    // onRGBAValue.
    components = qi::uint_[phx::bind(&G::addComponent, this, _1)] >> -WS >>
                 *(comma >> qi::uint_[phx::bind(&G::addComponent, this, _1)] >> -WS);
    // The list is emptied at the keyword, so components left by an attempt that failed midway do
    // not add to this colour.
    rgbColor = ((no_case[lit("rgb")][phx::bind(&G::startComponents, this)] >> -WS) > LParen >
                components > RParen)[phx::bind(&G::onRGBAValue, this, false)];
    rgbaColor = ((no_case[lit("rgba")][phx::bind(&G::startComponents, this)] >> -WS) > LParen >
                 components > RParen)[phx::bind(&G::onRGBAValue, this, true)];
    HexColor = lit('#') > qi::hex[phx::bind(&G::onHexValue, this, _1)];
    // rgba comes first: rgbColor would match the "rgb" of "rgba(" and then raise an error for the
    // missing parenthesis instead of letting the next alternative try.
    Color = rgbaColor | rgbColor | HexColor;
    // The look-ahead twin of unit: it recognises the same suffixes without running setUnit.
    unitLook = -(lit("px") | lit('%'));
    // The eps branch makes this rule succeed without a suffix, so a number has its unit set in
    // every case.
    unit = lit("px")[phx::bind(&G::setUnit, this, VWL::Property::eUnitPixels)] |
           lit('%')[phx::bind(&G::setUnit, this, VWL::Property::eUnitPercent)] |
           eps[phx::bind(&G::setUnit, this, VWL::Property::eUnitNone)];
    // The look-ahead demands that ";" or "}" follows the integer and its unit. For "1.5px;" int_
    // would stop after the 1, so the value goes to float_ instead; "10px;" stays an integer. An
    // integer beyond the 32-bit range fails here as well and is read as a float.
    integer = &(qi::int_ >> -quietWS >> unitLook >> -quietWS >> (lit(';') | lit('}'))) >>
              qi::int_[phx::bind(&G::setInteger, this, _1)];
    // float_ may move on a value beyond the float range although it fails: the sequence puts
    // the position back.
    number = integer | (qi::float_[phx::bind(&G::setFloat, this, _1)] >> eps);
    NumericProperty = number >> -WS >> unit;
    BoolProperty = lit("true")[phx::bind(&G::setBool, this, true)] |
                   lit("false")[phx::bind(&G::setBool, this, false)];
    URLProperty = URL[phx::bind(&G::setText, this, _1, VWL::Property::eUnitURL)];
    ColorProperty = Color;
    ConstantProperty = ConstIdentifier[phx::bind(&G::onConstValue, this, _1)];
    StringProperty = Identifier[phx::bind(&G::setText, this, _1, VWL::Property::eUnitText)];
    // StringProperty must stay last, since Identifier would also match "true" or the "url" of a
    // URL and store it as text.
    Property = NumericProperty | BoolProperty | URLProperty | ColorProperty | ConstantProperty |
               StringProperty;

    // Statements.
    Declaration = (Identifier[phx::bind(&G::setPropertyName, this, _1)] >> -WS) > lit(':') > -WS >
                  (Property >> -WS);
    // After the last declaration the loop may match a ";" and then find no name. It gives the ";"
    // back, and Style consumes it as the optional final one.
    Properties = Declaration[phx::bind(&G::onProperty, this)] >>
                 *(Semicolon >> Declaration[phx::bind(&G::onProperty, this)]);
    // onStyleStart sits on eps, so it runs at each attempt to read a style, including a retry
    // after an error and attempts that turn out to be no style.
    Style = (eps[phx::bind(&G::onStyleStart, this)] >> Selectors >> -WS) > lit('{') > -WS >
            -Properties > -lit(';') > -WS > lit('}');
    constantBody = ConstIdentifier[phx::bind(&G::setConstantName, this, _1)] > WS > Property;
    // onConstant runs as soon as the value is read, before ATDeclaration looks for the ";", so a
    // missing semicolon is reported but the constant has been added by then. onImport behaves
    // likewise.
    Constant = lit("@define") > WS > constantBody[phx::bind(&G::onConstant, this)];
    Import = lit("@import") > WS > URL[phx::bind(&G::onImport, this, _1)];
    ATDeclaration = ((Import | Constant) >> -WS) > lit(';');
    // A statement starting with "@" makes Style fail without an error, as no selector can begin
    // that way, and the second alternative is tried.
    Statement = Style[phx::bind(&G::onStyle, this)] | ATDeclaration;
    // Text that starts neither a statement nor whitespace ends the loop short of the end; the
    // expected eoi then raises the error that leads to eRecoverStylesheet.
    Stylesheet = *(Statement | WS) > qi::eoi;

    setNames();
    // Must follow the rule definitions: on_error wraps the definition a rule has at that moment,
    // and assigning the rule afterwards would drop the handler.
    assignErrorHandlers();
}

void StyleGrammar::setNames()
{
    // Lower-case rules keep Qi's "unnamed-rule".
    EOL.name("EOL");
    WS.name("WS");
    Semicolon.name(";");
    LParen.name("(");
    RParen.name(")");
    Identifier.name("Identifier");
    ConstIdentifier.name("ConstIdentifier");
    // Both quote styles share one name so that messages do not differ between them.
    StringDQ.name("String");
    StringSQ.name("String");
    QuotedString.name("QuotedString");
    TypeSelector.name("TypeSelector");
    StyleSelector.name("StyleSelector");
    ElementSelector.name("ElementSelector");
    Attribute.name("Attribute");
    AttributeSelector.name("AttributeSelector");
    StateSelector.name("StateSelector");
    SimpleSelector.name("SimpleSelector");
    SelectorRelations.name("SelectorRelations");
    Selector.name("Selector");
    Selectors.name("Selectors");
    URL.name("URL");
    HexColor.name("HexColor");
    Color.name("Color");
    NumericProperty.name("NumericProperty");
    BoolProperty.name("BoolProperty");
    URLProperty.name("URLProperty");
    ColorProperty.name("ColorProperty");
    ConstantProperty.name("ConstantProperty");
    StringProperty.name("StringProperty");
    Property.name("Property");
    Declaration.name("Declaration");
    Properties.name("Properties");
    Style.name("Style");
    Constant.name("Constant");
    Import.name("Import");
    ATDeclaration.name("ATDeclaration");
    Statement.name("Statement");
    Stylesheet.name("Stylesheet");
}

void StyleGrammar::assignErrorHandlers()
{
    // A failure goes to the innermost enclosing rule listed here. A bad attribute is handled by
    // AttributeSelector, a bad state name by Selector, and a missing "{" by Style. With accept the
    // rule counts as matched, so the action attached where it is used still runs.
    qi::on_error<qi::accept>(AttributeSelector, tErrorHandler{this, eRecoverAttributeSelector});
    qi::on_error<qi::accept>(Selector, tErrorHandler{this, eRecoverSelector});
    qi::on_error<qi::accept>(Declaration, tErrorHandler{this, eRecoverDeclaration});
    // With retry the rule is run again from the new position, so the handler has to move forward
    // or the same error would repeat.
    qi::on_error<qi::retry>(Style, tErrorHandler{this, eRecoverStyle});
    qi::on_error<qi::retry>(Stylesheet, tErrorHandler{this, eRecoverStylesheet});
}

void StyleGrammar::countBreakAt(tIterator pos)
{
    // Positions are compared within the one buffer being parsed: after a break at byte 40 was
    // counted, reading bytes 10 to 40 again adds nothing.
    if (!m_pLastBreak || pos > m_pLastBreak)
    {
        m_pLastBreak = pos;
        ++m_uLine;
    }
}

void StyleGrammar::onEOL(const boost::iterator_range<tIterator>& range)
{
    // Uses the last byte of the break, which for CR LF is the LF. skipTo reports the same byte, so
    // a pair seen by both counts once.
    countBreakAt(range.end() - 1);
}

void StyleGrammar::onAttributeSelector()
{
    m_simple.collAttributes.push_back(std::move(m_attr));
    // Assigning a fresh record gives the next attribute a defined state after the move.
    m_attr = StyleParser2::tAttrSelector();
}

void StyleGrammar::onStateSelector()
{
    m_simple.collStates.push_back(std::move(m_state));
    m_state = StyleParser2::tStateSelector();
}

// Selectors after a comma find collSelectors filled and keep the line of the first one, so the
// whole rule shares one line.
void StyleGrammar::onSimpleSelector()
{
    // The rule's line: the counter once its first simple selector is read.
    if (m_rule.collSelectors.empty() && m_collStored.empty())
        m_rule.iLine = static_cast<std::int32_t>(m_uLine);
    m_collStored.push_back(std::move(m_simple));
    m_simple.clear();
}

// Also runs after eRecoverSelector, because an accepted error counts as a match. The parts read
// before the error are then turned into a selector.
void StyleGrammar::onSelector()
{
    transferSelector();
}

// Turns the stored parts into one selector of m_rule. For "Window Panel::Button" the store holds
// Window, Panel and Button. Button becomes the target, then come the links Panel, direct because
// Button was joined by "::", and Window, not direct because Panel was joined by whitespace.
void StyleGrammar::transferSelector()
{
    // Happens when the very first part of a selector was broken; without this check back() would
    // be called on an empty vector.
    if (m_collStored.empty())
        return;
    // Builds the type text to be matched: "*" becomes an empty string, and "List< Item >" becomes
    // "List<Item>", as the grammar has already dropped the inner spaces.
    auto typeOf = [](const StyleParser2::tSimpleSelector& simple) -> std::string
    {
        if (simple.strType == "*")
            return std::string();
        if (!simple.strTemplateArg.empty())
            return simple.strType + "<" + simple.strTemplateArg + ">";
        return simple.strType;
    };
    VWL::Selector selector(m_rule.iLine, m_strSourceName);
    const StyleParser2::tSimpleSelector& target = m_collStored.back();
    selector.getTarget().set(typeOf(target), target.strStyle, target.strId);
    for (const StyleParser2::tAttrSelector& attr : target.collAttributes)
        selector.getTargetAttributes().setAttribute(attr.symName, attr.eOperator, attr.strValue);
    // An unknown state name is ignored by setState and so adds no condition. States written on an
    // ancestor are not carried over, because a link has no place for them.
    for (const StyleParser2::tStateSelector& state : target.collStates)
        selector.getStates().setState(vel::symbol(state.strName), !state.bNegated);
    // Links nearest the target first; a link is direct when the part after it came by "::".
    for (std::size_t u = m_collStored.size() - 1; u > 0; --u)
    {
        const StyleParser2::tSimpleSelector& parent = m_collStored[u - 1];
        VWL::Selector::tParentSelector link(typeOf(parent), parent.strStyle, parent.strId,
                                            m_collStored[u].bDirectRelation);
        for (const StyleParser2::tAttrSelector& attr : parent.collAttributes)
            link.attributes.setAttribute(attr.symName, attr.eOperator, attr.strValue);
        selector.getParents().push_back(std::move(link));
    }
    m_rule.collSelectors.push_back(std::move(selector));
    // Must stay last, since target refers to an element of this vector.
    m_collStored.clear();
}

void StyleGrammar::onStyleStart()
{
    // A rule that failed earlier leaves nothing behind for the next one.
    m_rule.reset();
    m_rule.iLine = 0;
    m_simple.clear();
    m_collStored.clear();
}

void StyleGrammar::onStyle()
{
    // A rule lacking selectors or declarations is not passed on, so "Window {}" has no effect.
    if (!m_rule.collSelectors.empty() && !m_rule.collDeclarations.empty())
        m_pParser->addRule(m_rule);
    m_rule.reset();
}

void StyleGrammar::onProperty()
{
    if (!m_strPropertyName.empty())
    {
        m_rule.collDeclarations.emplace_back(vel::symbol(m_strPropertyName),
                                             std::move(m_value.value), m_value.eUnit);
    }
    // Name and value start afresh for each declaration, so a unit such as eUnitBool cannot carry
    // over to the next one.
    m_strPropertyName.clear();
    m_value = StyleParser2::tPropertyValue();
}

void StyleGrammar::setBool(bool bValue)
{
    m_value.value = bValue;
    // Set here because BoolProperty, unlike NumericProperty, does not go through the unit rule.
    m_value.eUnit = VWL::Property::eUnitBool;
}

void StyleGrammar::setText(const std::string& str, VWL::Property::eUnit eUnit)
{
    m_value.value = str;
    m_value.eUnit = eUnit;
}

// Packs the components as alpha, red, green, blue from the top byte down: rgb(255, 128, 0) gives
// 0xFFFF8000 and rgba(255, 0, 0, 128) gives 0x80FF0000. A wrong number of components is reported,
// and the value becomes colour 0.
void StyleGrammar::onRGBAValue(bool bAlpha)
{
    std::uint32_t uColor = 0;
    if (m_collComponents.size() != (bAlpha ? 4u : 3u))
    {
        outputError("invalid color declaration");
    }
    else
    {
        // Each component keeps its low 8 bits, so 256 turns into 0 and is not limited to 255.
        const std::uint32_t uAlpha = bAlpha ? (m_collComponents[3] & 0xFFu) : 0xFFu;
        uColor = (uAlpha << 24) | ((m_collComponents[0] & 0xFFu) << 16) |
                 ((m_collComponents[1] & 0xFFu) << 8) | (m_collComponents[2] & 0xFFu);
    }
    m_value.value = uColor;
    m_value.eUnit = VWL::Property::eUnitColor;
    m_collComponents.clear();
}

// The digits are read as one number, of which the low 24 bits are kept under full alpha: "#FF8000"
// gives 0xFFFF8000, and "#80FF8000" gives the same.
void StyleGrammar::onHexValue(unsigned uValue)
{
    m_value.value = std::uint32_t(0xFF000000u + (uValue & 0xFFFFFFu));
    m_value.eUnit = VWL::Property::eUnitColor;
}

void StyleGrammar::onConstValue(const std::string& strName)
{
    // Replaces value and unit together, so the declaration takes the unit of the constant.
    m_value = m_pParser->getConstValue(strName, m_uLine);
}

void StyleGrammar::onConstant()
{
    m_pParser->addConstant(m_uLine, StyleParser2::tConstant{m_strConstantName, m_value});
    m_strConstantName.clear();
    // Constants and declarations fill the same m_value, so it is reset before the next declaration
    // reads into it.
    m_value = StyleParser2::tPropertyValue();
}

void StyleGrammar::onImport(const std::string& strName)
{
    // Called from within the running parse, before the text after the import has been read.
    m_pParser->processImport(m_uLine, strName);
}

void StyleGrammar::outputError(const std::string& strText)
{
    m_pParser->addErrorMessage(m_uLine,
                               fmt::format("PARSER ERROR at line {}: {}", m_uLine, strText));
}

// For a literal, Qi puts a general tag in the info and the expected text in its value, so the text
// is fetched before the lookup. A missing "}" thus reads "Expecting } or ;", while a name absent
// from the map is printed unchanged.
void StyleGrammar::outputError(const boost::spirit::info& what)
{
    std::string strName = what.tag;
    if (strName == "literal-char" || strName == "literal-string")
    {
        // The pointer form of get returns null when the value holds another type; the tag then
        // stays as the name.
        if (const auto* pValue = boost::get<boost::spirit::utf8_string>(&what.value))
            strName = *pValue;
    }
    const auto it = s_collDebugInfo.find(strName);
    if (it != s_collDebugInfo.end())
        strName = it->second;
    outputError("Expecting " + strName);
}

tIterator StyleGrammar::skipTo(tIterator pos, tIterator last, char cSync, bool& bFound)
{
    enum
    {
        eCode,
        eLineComment,
        eBlockComment,
    } eState = eCode;
    bFound = false;
    while (pos != last)
    {
        const char c = *pos;
        // Counted before the test for cSync: when that is the line feed itself, callers resume
        // behind it and nobody else would count it.
        if (c == '\n')
            countBreakAt(pos);
        if (eState == eCode)
        {
            if (c == cSync)
            {
                bFound = true;
                return pos;
            }
            // The check against last prevents reading pos[1] beyond the buffer when the text ends
            // in a slash.
            if (c == '/' && pos + 1 != last && (pos[1] == '/' || pos[1] == '*'))
            {
                eState = pos[1] == '/' ? eLineComment : eBlockComment;
                pos += 2;
                continue;
            }
        }
        else if (eState == eLineComment)
        {
            if (c == '\n')
            {
                // The LF ends the comment and is looked at once more as text.
                eState = eCode;
                // Goes round without advancing, so a search for a line feed can stop at this one.
                // It is counted again there, which countBreakAt ignores.
                continue;
            }
        }
        else if (c == '*' && pos + 1 != last && pos[1] == '/')
        {
            eState = eCode;
            pos += 2;
            continue;
        }
        ++pos;
    }
    // Also reached when a block comment is never closed, since cSync is not looked for inside it.
    return last;
}

qi::error_handler_result StyleGrammar::onStyleError(eRecovery eWhat, tIterator& first,
                                                    tIterator last, tIterator errorPos,
                                                    const boost::spirit::info& what)
{
    // Reported before any skipping, as skipTo moves m_uLine and the message would otherwise name
    // the line where recovery ended.
    outputError(what);
    bool bFound = false;
    switch (eWhat)
    {
    case eRecoverAttributeSelector:
    {
        const tIterator pos = skipTo(errorPos, last, ']', bFound);
        // Resumes behind the bracket, so in "Panel[mode=1]:down" the broken condition is left out
        // and ":down" is still read.
        first = bFound ? pos + 1 : last;
        return qi::accept;
    }
    case eRecoverSelector:
    {
        const tIterator pos = skipTo(errorPos, last, '\n', bFound);
        first = bFound ? pos + 1 : last;
        // The simple selector being read is broken; the ones stored before it stay.
        m_simple.clear();
        return qi::accept;
    }
    case eRecoverDeclaration:
    {
        // The "}" stays for the block to close at. Without one the skip stops on the last
        // byte, but never before the place it started from.
        const tIterator pos = skipTo(errorPos, last, '}', bFound);
        first = bFound ? pos : (errorPos != last ? last - 1 : last);
        return qi::accept;
    }
    case eRecoverStyle:
    {
        const tIterator pos = skipTo(errorPos, last, '}', bFound);
        // The rest of the broken block is dropped, and Style is tried again behind its brace,
        // where onStyleStart discards the half-filled rule.
        first = bFound ? pos + 1 : last;
        return qi::retry;
    }
    case eRecoverStylesheet:
    {
        const tIterator pos = skipTo(errorPos, last, '\n', bFound);
        // The new start lies behind the error or at the end of the text, where eoi matches, so the
        // retries come to an end.
        first = bFound ? pos + 1 : last;
        return qi::retry;
    }
    }
    return qi::fail;
}

// Parses the bytes from pBegin up to but not including pEnd, which must stay valid throughout
// because the grammar keeps pointers into them. Errors that were reported and recovered from do
// not by themselves make the result false, so a caller has to look at the messages as well.
bool runStyleGrammar(StyleParser2& parser, const std::string& strSourceName, const char* pBegin,
                     const char* pEnd)
{
    // A new grammar for each call starts the line count at 1 and brings no records or break
    // position from another text.
    StyleGrammar grammar(&parser, strSourceName);
    tIterator first = pBegin;
    const bool bMatched = qi::parse(first, pEnd, grammar);
    return bMatched && first == pEnd;
}

} // namespace Vel::VWL
