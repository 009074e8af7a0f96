/*
 * Keeps an object's name as a bound property and stores it as the quoted word after the class
 * name; OnCreate and OnCopy do the binding, since the constructors leave the property unbound.
 */
#include "surfacetree/document/ar_named.h"

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"

namespace arUtility {

AR_REGISTER_CLASS(arNamed, arEditable)

namespace {
arProperties::arPropertyInfo nameInfo("edit", arProperties::PT_STRING, "Object's name.", "Object/Name", "name");
}

// Only the name's text is taken over; nameReference starts out fresh, so that it never refers to
// the source's property.
arNamed::arNamed(const arNamed& source) : arEditable(source) { name.Set(source.name.Get()); }

void arNamed::OnCreate() { BindNameProperty(); }

void arNamed::OnCopy(const arClass& source) { BindNameProperty(); }

void arNamed::BindNameProperty() {
    if (WantsNameProperty()) BindProperty(nameInfo, name, nameReference);
}

bool arNamed::Save(veFile& file) const {
    arTextUtilities::Write(&file, GetType().GetName(), true);
    arTextUtilities::Write(&file, veStr::Formatted(" \"%s\" ", name.Get().c_str()), false);
    return file.Good();
}

bool arNamed::Load(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadToken(token)) {
        lexer.Error("arNamed::Load: could not read name");
        return false;
    }
    name.Set(token);
    return true;
}

}  // namespace arUtility
