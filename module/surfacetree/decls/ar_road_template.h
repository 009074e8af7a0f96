#pragma once
// arRoadTemplate: a road template declaration (type "roadTemplate", files
// "tilewright/roadtemplates/*.rtl"): how a road is painted, as stages drawn one
// after the other along the road strip. Road nodes name a template; many roads
// share one.
//
//   NAME {
//       { stage keywords (arRoadTemplateStage) }
//       { ... }
//   }
#include "lib/ve_list.h"
#include "surfacetree/decls/ar_road_template_stage.h"
#include "surfacetree/decls/ve_decl_type_template.h"

namespace arSurfaceTree {

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const roadTemplateDeclFormat;

class arRoadTemplate : public veDecl {
public:
    arRoadTemplate() = default;
    ~arRoadTemplate() override;

    // A template without stages.
    const char* DefaultDefinition() const override { return "{\n}\n"; }
    // Reads the stages; false on a grammar error, keeping the stages read before it.
    [[nodiscard]] bool Parse(const char* text, int length) override;
    // Deletes every stage (which releases its images).
    void FreeData() override;

    int GetNumStages() const { return stages.Num(); }
    const arRoadTemplateStage& GetStage(int index) const { return *stages[index]; }
    // Roads select the part of a stage's images they draw.
    arRoadTemplateStage& GetStage(int index) { return *stages[index]; }

private:
    veList<arRoadTemplateStage*> stages{16};
};

extern arDeclInfo declRoadTemplateInfo;
extern veDeclTypeTemplate<arRoadTemplate, declRoadTemplateInfo> declRoadTemplateType;

}  // namespace arSurfaceTree
