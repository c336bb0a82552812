#pragma once

// Readers of the columns of ParameterTable.def. A column value such as `Scale (0.01f)` or
// `Centre (1200)` is pasted onto one of these prefixes, which turns it into code.

// The mirror field's type.
#define K3_FIELD_TYPE_Scale(scale)  float
#define K3_FIELD_TYPE_Decibels      float
#define K3_FIELD_TYPE_Integer       int
#define K3_FIELD_TYPE_Enum(type)    type

// The listener class and the constants it is built with after the target pointer.
#define K3_LISTENER_Scale(scale)         FloatListener
#define K3_LISTENER_Decibels             FloatDecibelListener
#define K3_LISTENER_Integer              IntegerListener
#define K3_LISTENER_Enum(type)           EnumListener<type>
#define K3_LISTENER_ARGS_Scale(scale)    , scale
#define K3_LISTENER_ARGS_Decibels        , -100.0f
#define K3_LISTENER_ARGS_Integer         , 0, 1
#define K3_LISTENER_ARGS_Enum(type)

// The default constant of a float parameter, where it has one.
#define K3_DEFAULT_CONSTANT_FloatDefault(id, value)  static constexpr float id##Default = value;
#define K3_DEFAULT_CONSTANT_IntDefault(id, value)    static constexpr int id##Default = value;
#define K3_DEFAULT_CONSTANT_NoDefault(id, value)

// How the value is written as the number its text shows, and read back (ValueTextStyle).
#define K3_TEXT_STYLE_Plain    ValueTextStyle::plain()
#define K3_TEXT_STYLE_Percent  ValueTextStyle::percent()

// The skew centre, as an optional value.
#define K3_CENTRE_Linear          std::optional<float>()
#define K3_CENTRE_Centre(value)   std::optional<float> (static_cast<float> (value))
