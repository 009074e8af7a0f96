#include "surfacetree/images/ar_image_generator_properties.h"

#include <cmath>

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "tool/host_services.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arImage_Generator_Properties, arImageProperties)
AR_REGISTER_CLASS(arImage_Generator_RawNoise_Properties, arImage_Generator_Properties)
AR_REGISTER_CLASS(arImage_Generator_Rocky_Properties, arImage_Generator_Properties)
AR_REGISTER_CLASS(arImage_Generator_Marble_Properties, arImage_Generator_Properties)

namespace {

using arProperties::arMetaDataPair;
using arProperties::arPropertyInfo;

const arMetaDataPair numericMetaData[] = {{"numeric", ""}, {nullptr, nullptr}};

arPropertyInfo resolutionInfo("edit", arProperties::PT_INT, "Width and height of the output.",
                              "Image Properties/Resolution", "resolution", numericMetaData);
arPropertyInfo seedInfo("edit", arProperties::PT_INT, "Random seed used to generate the output.",
                        "Image Properties/Seed", "seed", numericMetaData);
arPropertyInfo biasInfo("edit", arProperties::PT_FLOAT, "Overall brightness.", "Image Properties/Bias", "bias",
                        numericMetaData);
arPropertyInfo gainInfo("edit", arProperties::PT_FLOAT, "How quickly extremes are reached.",
                        "Image Properties/Gain", "gain", numericMetaData);

arPropertyInfo frequencyInfo("edit", arProperties::PT_FLOAT, "Frequency. [ X, Y ]", "Image Properties/Frequency",
                             "frequency");
arPropertyInfo marbleFrequencyInfo("edit", arProperties::PT_VEC2, "Frequency. [ X, Y ]",
                                   "Image Properties/Frequency", "frequency");
arPropertyInfo octavesInfo("edit", arProperties::PT_INT, "Octaves.", "Image Properties/Octaves", "octaves");
arPropertyInfo persistenceInfo("edit", arProperties::PT_FLOAT, "Persistence.", "Image Properties/Persistance",
                               "persistence");
arPropertyInfo scaleFactorInfo("edit", arProperties::PT_FLOAT, "Scale factor [ X, Y, Z ]",
                               "Image Properties/Scale Factor", "scaleFactor");
arPropertyInfo marbleScaleFactorInfo("edit", arProperties::PT_VEC3, "Scale factor [ X, Y, Z ]",
                                     "Image Properties/Scale Factor", "scaleFactor");

// The next token on the keyword's line as a number; 0 when it is not one.
veToken NumberOnLine(veLexer& lexer) {
    veToken token;
    if (!lexer.ReadTokenOnLine(token) || token.type != TT_NUMBER) return veToken();
    return token;
}
int IntegerOnLine(veLexer& lexer) {
    veToken token = NumberOnLine(lexer);
    return token.type == TT_NUMBER ? token.GetIntValue() : 0;
}
float FloatOnLine(veLexer& lexer) {
    veToken token = NumberOnLine(lexer);
    return token.type == TT_NUMBER ? token.GetFloatValue() : 0.0f;
}

}  // namespace

// Every generator.

void arImage_Generator_Properties::OnCreate() {
    arImageProperties::OnCreate();
    BindParameter(resolutionInfo, resolution, resolutionReference);
    BindParameter(seedInfo, seed, seedReference);
    BindParameter(biasInfo, bias, biasReference);
    BindParameter(gainInfo, gain, gainReference);
}

void arImage_Generator_Properties::ResetToDefaults() {
    arImageProperties::ResetToDefaults();
    resolution.Set(256);
    seed.Set(int(hostSystem->GetSeedValue()));
    bias.Set(0.5f);
    gain.Set(0.5f);
}

bool arImage_Generator_Properties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arImageProperties::LoadKeyword(keyword, lexer)) return true;
    if (keyword.Icmp("resolution") == 0) {
        resolution.Set(lexer.ParseInt());
    } else if (keyword.Icmp("seed") == 0) {
        seed.Set(lexer.ParseInt());
    } else if (keyword.Icmp("bias") == 0) {
        bias.Set(lexer.ParseFloat());
    } else if (keyword.Icmp("gain") == 0) {
        gain.Set(lexer.ParseFloat());
    } else {
        return false;
    }
    return true;
}

void arImage_Generator_Properties::SaveKeywords(veFile& file) const {
    arImageProperties::SaveKeywords(file);
    WriteLine(file, FloatStringFormat("resolution %d\n", resolution.Get()));
    WriteLine(file, FloatStringFormat("seed %u\n", unsigned(seed.Get())));
    WriteLine(file, FloatStringFormat("bias %f\n", bias.Get()));
    WriteLine(file, FloatStringFormat("gain %f\n", gain.Get()));
}

void arImage_Generator_Properties::GetBaseParameters(arNoiseParameters& parameters) const {
    parameters.resolution = resolution.Get();
    parameters.seed = uint32_t(seed.Get());
    parameters.bias = bias.Get();
    parameters.gain = gain.Get();
}

void arImage_Generator_Properties::WarnUnlessPositive(veLexer& lexer, const char* keyword, float value) const {
    if (value > 0 && std::isfinite(value)) return;
    lexer.Warning("%s::Load : %s %g is not a positive number; no noise is made at the frequencies it gives",
                  GetType().GetName(), keyword, value);
}

// RawNoise and Rocky.

void arImage_Generator_LayeredProperties::OnCreate() {
    arImage_Generator_Properties::OnCreate();
    BindParameter(frequencyInfo, frequency, frequencyReference);
    BindParameter(octavesInfo, octaves, octavesReference);
    BindParameter(persistenceInfo, persistence, persistenceReference);
    BindParameter(scaleFactorInfo, scaleFactor, scaleFactorReference);
}

void arImage_Generator_LayeredProperties::ResetToDefaults() {
    arImage_Generator_Properties::ResetToDefaults();
    frequency.Set(1.0f);
    octaves.Set(8);
    persistence.Set(0.25f);
    scaleFactor.Set(2.0f);
}

bool arImage_Generator_LayeredProperties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arImage_Generator_Properties::LoadKeyword(keyword, lexer)) return true;
    if (keyword.Icmp("frequency") == 0) {
        frequency.Set(lexer.ParseFloat());
        WarnUnlessPositive(lexer, "frequency", frequency.Get());
    } else if (keyword.Icmp("octaves") == 0) {
        octaves.Set(lexer.ParseInt());
    } else if (keyword.Icmp("persistence") == 0) {
        persistence.Set(lexer.ParseFloat());
    } else if (keyword.Icmp("scaleFactor") == 0) {
        scaleFactor.Set(lexer.ParseFloat());
        WarnUnlessPositive(lexer, "scaleFactor", scaleFactor.Get());
    } else {
        return false;
    }
    return true;
}

void arImage_Generator_LayeredProperties::SaveKeywords(veFile& file) const {
    arImage_Generator_Properties::SaveKeywords(file);
    WriteLine(file, FloatStringFormat("frequency %f\n", frequency.Get()));
    WriteLine(file, FloatStringFormat("octaves %i\n", octaves.Get()));
    WriteLine(file, FloatStringFormat("persistence %f\n", persistence.Get()));
    WriteLine(file, FloatStringFormat("scaleFactor %f\n", scaleFactor.Get()));
}

arLayeredNoiseParameters arImage_Generator_LayeredProperties::GetParameters() const {
    arLayeredNoiseParameters parameters;
    GetBaseParameters(parameters);
    parameters.frequency = frequency.Get();
    parameters.octaves = octaves.Get();
    parameters.persistence = persistence.Get();
    parameters.scaleFactor = scaleFactor.Get();
    return parameters;
}

// Marble.

void arImage_Generator_Marble_Properties::OnCreate() {
    arImage_Generator_Properties::OnCreate();
    BindParameter(marbleFrequencyInfo, frequency, frequencyReference);
    BindParameter(octavesInfo, octaves, octavesReference);
    BindParameter(persistenceInfo, persistence, persistenceReference);
    BindParameter(marbleScaleFactorInfo, scaleFactor, scaleFactorReference);
}

void arImage_Generator_Marble_Properties::ResetToDefaults() {
    arImage_Generator_Properties::ResetToDefaults();
    frequency.Set(veVec2(1.0f, 1.6f));
    octaves.Set(8);
    persistence.Set(0.25f);
    scaleFactor.Set(veVec3(2.0f, 1.0f, 2.0f));
}

bool arImage_Generator_Marble_Properties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arImage_Generator_Properties::LoadKeyword(keyword, lexer)) return true;
    if (keyword.Icmp("frequency") == 0) {
        veVec2 value;
        lexer.Parse1DMatrix(2, &value.x);
        frequency.Set(value);
        WarnUnlessPositive(lexer, "frequency", value.x);
    } else if (keyword.Icmp("octaves") == 0) {
        octaves.Set(IntegerOnLine(lexer));
    } else if (keyword.Icmp("persistence") == 0) {
        persistence.Set(FloatOnLine(lexer));
    } else if (keyword.Icmp("scaleFactor") == 0) {
        veVec3 value;
        lexer.Parse1DMatrix(3, &value.x);
        scaleFactor.Set(value);
        WarnUnlessPositive(lexer, "scaleFactor", value.x);
    } else {
        return false;
    }
    return true;
}

void arImage_Generator_Marble_Properties::SaveKeywords(veFile& file) const {
    arImage_Generator_Properties::SaveKeywords(file);
    const veVec2& f = frequency.Get();
    const veVec3& s = scaleFactor.Get();
    WriteLine(file, FloatStringFormat("frequency ( %f %f )\n", f.x, f.y));
    WriteLine(file, FloatStringFormat("octaves %i\n", octaves.Get()));
    WriteLine(file, FloatStringFormat("persistence %f\n", persistence.Get()));
    WriteLine(file, FloatStringFormat("scaleFactor ( %f %f %f )\n", s.x, s.y, s.z));
}

arMarbleParameters arImage_Generator_Marble_Properties::GetParameters() const {
    arMarbleParameters parameters;
    GetBaseParameters(parameters);
    parameters.frequency = frequency.Get();
    parameters.octaves = octaves.Get();
    parameters.persistence = persistence.Get();
    parameters.scaleFactor = scaleFactor.Get();
    return parameters;
}

}  // namespace arSurfaceTree
