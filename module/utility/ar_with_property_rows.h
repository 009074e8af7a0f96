#pragma once
// arWithPropertyRows<Self, Base>: the property lifecycle of a class with a
// property table (a static propertyRows, see ar_property_row.h), done from the
// table after Base's part, so that the class writes none of it:
//
//     class arTextureTGA_Properties
//         : public arUtility::arWithKeywordRows<arTextureTGA_Properties, arImageProperties> { ... };
//
// OnCreate binds Self's rows and sets them to their defaults; OnCopy (run on a
// clone, see AR_CLASS_CLONEABLE) gives them the values and flags of the
// source's and binds them, so a copy constructor written by hand need not
// copy the rows.
// Binding goes through BindRows, found from Self: arMetaData's binds the rows,
// a family that does more at binding hides it with its own.
//
// arWithKeywordRows adds, for a family whose text block is one list of keyword
// lines with a keyword handler per class (ResetToDefaults, LoadKeyword,
// SaveKeywords, each virtual), those handlers: Base's first, then Self's rows.
//
// A class that does more than its rows at one of these steps overrides it and
// calls the template's version (arWithPropertyRows::OnCreate()).
//
// Self names the template a friend (AR_CLASS_TYPE does), since its table is private.
class veFile;
class veLexer;
class veToken;

namespace arUtility {

class arClass;

template <typename Self, typename Base>
class arWithPropertyRows : public Base {
public:
    using Base::Base;

    void OnCreate() override {
        Base::OnCreate();
        BindOwnRows();
        Rows().Reset(AsSelf());
    }
    void OnCopy(const arClass& source) override {
        Base::OnCopy(source);
        Rows().Copy(AsSelf(), static_cast<const Self&>(source));
        BindOwnRows();
    }

protected:
    static const auto& Rows() { return Self::propertyRows; }
    Self& AsSelf() { return static_cast<Self&>(*this); }
    const Self& AsSelf() const { return static_cast<const Self&>(*this); }

private:
    void BindOwnRows() { AsSelf().BindRows(Rows(), AsSelf()); }
};

template <typename Self, typename Base>
class arWithKeywordRows : public arWithPropertyRows<Self, Base> {
    using WithRows = arWithPropertyRows<Self, Base>;

public:
    using WithRows::WithRows;

    void ResetToDefaults() override {
        Base::ResetToDefaults();
        WithRows::Rows().Reset(WithRows::AsSelf());
    }
    [[nodiscard]] bool LoadKeyword(const veToken& keyword, veLexer& lexer) override {
        return Base::LoadKeyword(keyword, lexer) || WithRows::Rows().Read(WithRows::AsSelf(), keyword, lexer);
    }
    void SaveKeywords(veFile& file) const override {
        Base::SaveKeywords(file);
        WithRows::Rows().Write(WithRows::AsSelf(), file);
    }
};

}  // namespace arUtility
